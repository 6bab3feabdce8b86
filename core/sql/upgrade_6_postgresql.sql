-- Documents of any size: the content of a document or version stored from this version on lies in
-- pieces of at most a megabyte, in order, and CONTENT_SIZE tells its length in bytes. A row whose
-- CONTENT_SIZE is empty keeps its content in the DOCUMENT column, as every row stored before this
-- version does; both are read alike. A bytea of one gigabyte or more cannot be stored, and a
-- bytea is read or written whole by the server: pieces bound every transfer.
ALTER TABLE ${P}doc_depot ADD COLUMN CONTENT_SIZE BIGINT;
ALTER TABLE ${P}history ADD COLUMN CONTENT_SIZE BIGINT;
CREATE TABLE ${P}doc_depot_pieces (
    DD_PAGEID INTEGER NOT NULL, PIECE INTEGER NOT NULL, DATA BYTEA NOT NULL, PRIMARY KEY (DD_PAGEID, PIECE));
CREATE TABLE ${P}history_pieces (
    Signature VARCHAR(48) NOT NULL, PIECE INTEGER NOT NULL, DATA BYTEA NOT NULL, PRIMARY KEY (Signature, PIECE));
-- Documents are archives already: the server is spared trying to compress them again.
ALTER TABLE ${P}doc_depot_pieces ALTER COLUMN DATA SET STORAGE EXTERNAL;
ALTER TABLE ${P}history_pieces ALTER COLUMN DATA SET STORAGE EXTERNAL;
-- Whoever deletes a document or a version deletes its pieces with it.
CREATE OR REPLACE FUNCTION ${P}orvo_doc_depot_pieces() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM ${P}doc_depot_pieces WHERE DD_PAGEID = OLD.DD_PAGEID;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_doc_depot_pieces AFTER DELETE ON ${P}doc_depot
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_doc_depot_pieces();
CREATE OR REPLACE FUNCTION ${P}orvo_history_pieces() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM ${P}history_pieces WHERE Signature = OLD.Signature;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_history_pieces AFTER DELETE ON ${P}history
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_history_pieces();
