-- Documents' text. The queue of documents whose text is still to be read lives in the database, so
-- it outlasts a restart and the workstations share it: STATE 0 waiting, 1 taken (by CLAIMED_BY at
-- CLAIMED_AT), 2 done, 3 failed with LAST_ERROR.
CREATE TABLE ${P}content_queue (
    DOCID INTEGER NOT NULL PRIMARY KEY, STATE INTEGER NOT NULL DEFAULT 0, CLAIMED_BY VARCHAR(64),
    CLAIMED_AT TIMESTAMP, ATTEMPTS INTEGER NOT NULL DEFAULT 0, LAST_ERROR VARCHAR(1000), QUEUED_AT TIMESTAMP);
CREATE INDEX ${P}ix_content_queue_state ON content_queue (STATE, QUEUED_AT);

-- The text of each page of a document, and its full-text index kept in step by triggers.
CREATE TABLE ${P}content_text (
    ID INTEGER PRIMARY KEY, DOCID INTEGER NOT NULL, PAGENO INTEGER NOT NULL, BODY TEXT);
CREATE UNIQUE INDEX ${P}ix_content_text_doc ON content_text (DOCID, PAGENO);
CREATE VIRTUAL TABLE ${P}content_fts USING fts5(
    BODY, content = 'content_text', content_rowid = 'ID', tokenize = 'unicode61 remove_diacritics 2');

CREATE TRIGGER ${P}trg_content_text_insert AFTER INSERT ON content_text BEGIN
    INSERT INTO content_fts (rowid, BODY) VALUES (NEW.ID, NEW.BODY);
END;
CREATE TRIGGER ${P}trg_content_text_delete AFTER DELETE ON content_text BEGIN
    INSERT INTO content_fts (content_fts, rowid, BODY) VALUES ('delete', OLD.ID, OLD.BODY);
END;
CREATE TRIGGER ${P}trg_content_text_update AFTER UPDATE ON content_text BEGIN
    INSERT INTO content_fts (content_fts, rowid, BODY) VALUES ('delete', OLD.ID, OLD.BODY);
    INSERT INTO content_fts (rowid, BODY) VALUES (NEW.ID, NEW.BODY);
END;

-- A deleted document takes its text and its place in the queue with it, whoever deletes it.
CREATE TRIGGER ${P}trg_doc_depot_content AFTER DELETE ON doc_depot BEGIN
    DELETE FROM content_text WHERE DOCID = OLD.DD_PAGEID;
    DELETE FROM content_queue WHERE DOCID = OLD.DD_PAGEID;
END;

-- The documents stored before this version wait for their text too.
INSERT INTO ${P}content_queue (DOCID, STATE, ATTEMPTS) SELECT DD_PAGEID, 0, 0 FROM ${P}doc_depot;
