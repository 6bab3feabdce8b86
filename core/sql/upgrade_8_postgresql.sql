-- Content search within the user's groups: each text carries the group lists of the pages that
-- show its document (GROUP_TOKENS), indexed in the same inverted index as its words, so that a
-- search intersects a word's documents with the user's groups inside the index instead of matching
-- every document that holds the word. The tokens only narrow what the visibility filter then
-- checks: a deleted page's groups may stay until its document's pages change again, which costs
-- nothing but a wider first cut.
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

-- A page's groups join its document's tokens when it is made, re-secured or linked elsewhere.
CREATE FUNCTION ${P}orvo_content_tokens_of_page() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        UPDATE ${P}content_text SET GROUP_TOKENS = ${P}orvo_content_tokens(DOCID)
            WHERE DOCID = NEW.LinkPageID
                AND strpos(' ' || GROUP_TOKENS || ' ', ' ' || NEW.SECURITY || ' ') = 0;
    ELSE
        UPDATE ${P}content_text SET GROUP_TOKENS = ${P}orvo_content_tokens(DOCID)
            WHERE DOCID IN (NEW.LinkPageID, OLD.LinkPageID)
                AND GROUP_TOKENS IS DISTINCT FROM ${P}orvo_content_tokens(DOCID);
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_pages_content_tokens AFTER INSERT OR UPDATE OF SECURITY, LinkPageID ON ${P}pages
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_content_tokens_of_page();
