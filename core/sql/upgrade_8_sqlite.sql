-- Content search within the user's groups: each text carries the group lists of the pages that
-- show its document (GROUP_TOKENS), indexed beside its words, so that a search intersects a word's
-- documents with the user's groups inside the index instead of matching every document that holds
-- the word. A row is in the index once its tokens are set: an inserted text gets them from its pages.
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

-- A page that brings its document a group its tokens lack (a text's rows all have the same) puts the document on the list of
-- those due for new tokens, which the text reader works through in the background: re-indexing
-- every text of a folder whose group list changed would hold the change up. A content search looks
-- through the texts of the documents due without their tokens, so none is missed meanwhile. Groups
-- taken away need no haste: the tokens only narrow what the visibility filter then checks.
CREATE TABLE ${P}content_tokens_due (DOCID INTEGER NOT NULL PRIMARY KEY);
CREATE TRIGGER ${P}trg_pages_content_tokens_insert AFTER INSERT ON pages
WHEN EXISTS (SELECT 1 FROM groups g, (SELECT GROUP_TOKENS AS t FROM content_text WHERE DOCID = NEW.LinkPageID LIMIT 1) c
             WHERE instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0
             AND instr(c.t, ':' || printf('%04X', g.ID) || ':') = 0) BEGIN
    INSERT OR IGNORE INTO content_tokens_due (DOCID) VALUES (NEW.LinkPageID);
END;
CREATE TRIGGER ${P}trg_pages_content_tokens_update AFTER UPDATE OF SECURITY, LinkPageID ON pages
WHEN EXISTS (SELECT 1 FROM groups g, (SELECT GROUP_TOKENS AS t FROM content_text WHERE DOCID = NEW.LinkPageID LIMIT 1) c
             WHERE instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0
             AND instr(c.t, ':' || printf('%04X', g.ID) || ':') = 0) BEGIN
    INSERT OR IGNORE INTO content_tokens_due (DOCID) VALUES (NEW.LinkPageID);
END;
-- A document's own deletion takes it off the list.
CREATE TRIGGER ${P}trg_doc_depot_content_tokens AFTER DELETE ON doc_depot BEGIN
    DELETE FROM content_tokens_due WHERE DOCID = OLD.DD_PAGEID;
END;
