-- Documents' text. The queue of documents whose text is still to be read lives in the database, so
-- it outlasts a restart and the workstations share it: STATE 0 waiting, 1 taken (by CLAIMED_BY at
-- CLAIMED_AT), 2 done, 3 failed with LAST_ERROR.
CREATE TABLE ${P}content_queue (
    DOCID INTEGER NOT NULL PRIMARY KEY, STATE INTEGER NOT NULL DEFAULT 0, CLAIMED_BY VARCHAR(64),
    CLAIMED_AT TIMESTAMP, ATTEMPTS INTEGER NOT NULL DEFAULT 0, LAST_ERROR VARCHAR(1000), QUEUED_AT TIMESTAMP);
CREATE INDEX ix_content_queue_state ON ${P}content_queue (STATE, QUEUED_AT);

-- The text of each page of a document with its words for the full-text index; the 'simple'
-- configuration, since the documents mix languages that have no stemmer.
CREATE TABLE ${P}content_text (
    DOCID INTEGER NOT NULL, PAGENO INTEGER NOT NULL, BODY TEXT,
    BODY_TSV tsvector GENERATED ALWAYS AS (to_tsvector('simple', COALESCE(BODY, ''))) STORED,
    PRIMARY KEY (DOCID, PAGENO));
CREATE INDEX ix_content_text_tsv ON ${P}content_text USING gin (BODY_TSV);

-- A deleted document takes its text and its place in the queue with it, whoever deletes it.
CREATE FUNCTION ${P}orvo_content_of_document() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM ${P}content_text WHERE DOCID = OLD.DD_PAGEID;
    DELETE FROM ${P}content_queue WHERE DOCID = OLD.DD_PAGEID;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_doc_depot_content AFTER DELETE ON ${P}doc_depot
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_content_of_document();

-- The documents stored before this version wait for their text too.
INSERT INTO ${P}content_queue (DOCID, STATE, ATTEMPTS) SELECT DD_PAGEID, 0, 0 FROM ${P}doc_depot;
