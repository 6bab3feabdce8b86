-- Content search within the user's groups: each text carries the group lists of the pages that
-- show its document (GROUP_TOKENS), indexed beside its words, so that a search intersects a word's
-- documents with the user's groups inside the index instead of matching every document that holds
-- the word. The tokens only narrow what the visibility filter then checks: a deleted page's groups
-- may stay until its document's pages change again, which costs nothing but a wider first cut.
-- A row is in the index once its tokens are set: an inserted text gets them from its pages.
ALTER TABLE ${P}content_text ADD COLUMN GROUP_TOKENS TEXT;
DROP TRIGGER ${P}trg_content_text_insert;
DROP TRIGGER ${P}trg_content_text_delete;
DROP TRIGGER ${P}trg_content_text_update;
DROP TABLE ${P}content_fts;

UPDATE ${P}content_text SET GROUP_TOKENS = COALESCE((SELECT group_concat(s, ' ') FROM (
    SELECT DISTINCT SECURITY AS s FROM pages WHERE LinkPageID = content_text.DOCID ORDER BY 1)), '');

CREATE VIRTUAL TABLE ${P}content_fts USING fts5(
    BODY, GROUP_TOKENS, content = 'content_text', content_rowid = 'ID',
    tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3 4');
INSERT INTO ${P}content_fts (content_fts) VALUES ('rebuild');

CREATE TRIGGER ${P}trg_content_text_insert AFTER INSERT ON content_text WHEN NEW.GROUP_TOKENS IS NOT NULL BEGIN
    INSERT INTO content_fts (rowid, BODY, GROUP_TOKENS) VALUES (NEW.ID, NEW.BODY, NEW.GROUP_TOKENS);
END;
CREATE TRIGGER ${P}trg_content_text_tokens AFTER INSERT ON content_text WHEN NEW.GROUP_TOKENS IS NULL BEGIN
    UPDATE content_text SET GROUP_TOKENS = COALESCE((SELECT group_concat(s, ' ') FROM (
        SELECT DISTINCT SECURITY AS s FROM pages WHERE LinkPageID = NEW.DOCID ORDER BY 1)), '')
    WHERE ID = NEW.ID;
END;
CREATE TRIGGER ${P}trg_content_text_delete AFTER DELETE ON content_text WHEN OLD.GROUP_TOKENS IS NOT NULL BEGIN
    INSERT INTO content_fts (content_fts, rowid, BODY, GROUP_TOKENS)
        VALUES ('delete', OLD.ID, OLD.BODY, OLD.GROUP_TOKENS);
END;
CREATE TRIGGER ${P}trg_content_text_update AFTER UPDATE ON content_text BEGIN
    INSERT INTO content_fts (content_fts, rowid, BODY, GROUP_TOKENS)
        SELECT 'delete', OLD.ID, OLD.BODY, OLD.GROUP_TOKENS WHERE OLD.GROUP_TOKENS IS NOT NULL;
    INSERT INTO content_fts (rowid, BODY, GROUP_TOKENS)
        SELECT NEW.ID, NEW.BODY, NEW.GROUP_TOKENS WHERE NEW.GROUP_TOKENS IS NOT NULL;
END;

-- A page's groups join its document's tokens when it is made, re-secured or linked elsewhere.
CREATE TRIGGER ${P}trg_pages_content_tokens_insert AFTER INSERT ON pages BEGIN
    UPDATE content_text SET GROUP_TOKENS = (SELECT group_concat(s, ' ') FROM (
        SELECT DISTINCT SECURITY AS s FROM pages WHERE LinkPageID = NEW.LinkPageID ORDER BY 1))
    WHERE DOCID = NEW.LinkPageID AND instr(' ' || GROUP_TOKENS || ' ', ' ' || NEW.SECURITY || ' ') = 0;
END;
CREATE TRIGGER ${P}trg_pages_content_tokens_update AFTER UPDATE OF SECURITY, LinkPageID ON pages BEGIN
    UPDATE content_text SET GROUP_TOKENS = COALESCE((SELECT group_concat(s, ' ') FROM (
        SELECT DISTINCT SECURITY AS s FROM pages WHERE LinkPageID = content_text.DOCID ORDER BY 1)), '')
    WHERE DOCID IN (NEW.LinkPageID, OLD.LinkPageID)
        AND GROUP_TOKENS IS NOT COALESCE((SELECT group_concat(s, ' ') FROM (
            SELECT DISTINCT SECURITY AS s FROM pages WHERE LinkPageID = content_text.DOCID ORDER BY 1)), '');
END;
