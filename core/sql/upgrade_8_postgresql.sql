-- Content search within the user's groups: each text carries the group lists of the pages that
-- show its document (GROUP_TOKENS), indexed in the same inverted index as its words, so that a
-- search intersects a word's documents with the user's groups inside the index instead of matching
-- every document that holds the word.
CREATE FUNCTION ${P}orvo_content_tokens(doc INTEGER) RETURNS TEXT LANGUAGE sql STABLE AS $$
    SELECT COALESCE(string_agg(DISTINCT SECURITY, ' ' ORDER BY SECURITY), '')
    FROM ${P}pages WHERE LinkPageID = doc
$$;

-- The index is made again once the rows are filled, not kept up to date through every row.
DROP INDEX ${P}ix_content_text_tsv;
ALTER TABLE ${P}content_text ADD COLUMN GROUP_TOKENS TEXT;
UPDATE ${P}content_text SET GROUP_TOKENS = ${P}orvo_content_tokens(DOCID);
ALTER TABLE ${P}content_text ADD COLUMN GROUP_TOKENS_TSV tsvector
    GENERATED ALWAYS AS (to_tsvector('simple', COALESCE(GROUP_TOKENS, ''))) STORED;
CREATE INDEX ix_content_text_tsv ON ${P}content_text USING gin (BODY_TSV, GROUP_TOKENS_TSV);

-- An inserted text gets its tokens from its pages.
CREATE FUNCTION ${P}orvo_content_text_tokens() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.GROUP_TOKENS IS NULL THEN
        NEW.GROUP_TOKENS := ${P}orvo_content_tokens(NEW.DOCID);
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER trg_content_text_tokens BEFORE INSERT ON ${P}content_text
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_content_text_tokens();

-- A page that brings its document a group its tokens lack (a text's rows all have the same) puts the document on the list of
-- those due for new tokens, which the text reader works through in the background: re-indexing
-- every text of a folder whose group list changed would hold the change up. A content search looks
-- through the texts of the documents due without their tokens, so none is missed meanwhile. Groups
-- taken away need no haste: the tokens only narrow what the visibility filter then checks.
CREATE TABLE ${P}content_tokens_due (DOCID INTEGER NOT NULL PRIMARY KEY);
CREATE FUNCTION ${P}orvo_content_tokens_of_page() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM ${P}groups g,
                   (SELECT GROUP_TOKENS AS t FROM ${P}content_text WHERE DOCID = NEW.LinkPageID LIMIT 1) c
               WHERE strpos(NEW.SECURITY, ':' || upper(lpad(to_hex(g.ID), 4, '0')) || ':') > 0
               AND strpos(c.t, ':' || upper(lpad(to_hex(g.ID), 4, '0')) || ':') = 0) THEN
        INSERT INTO ${P}content_tokens_due (DOCID) VALUES (NEW.LinkPageID) ON CONFLICT DO NOTHING;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_pages_content_tokens AFTER INSERT OR UPDATE OF SECURITY, LinkPageID ON ${P}pages
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_content_tokens_of_page();
-- A document's own deletion takes it off the list.
CREATE FUNCTION ${P}orvo_content_tokens_of_document() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM ${P}content_tokens_due WHERE DOCID = OLD.DD_PAGEID;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_doc_depot_content_tokens AFTER DELETE ON ${P}doc_depot
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_content_tokens_of_document();
