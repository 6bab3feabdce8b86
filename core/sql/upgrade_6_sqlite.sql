-- Documents of any size: the content of a document or version stored from this version on lies in
-- pieces of at most a megabyte, in order, and CONTENT_SIZE tells its length in bytes. A row whose
-- CONTENT_SIZE is empty keeps its content in the DOCUMENT column, as every row stored before this
-- version does; both are read alike. A value of one gigabyte or more fits no column of either
-- database, and a value is read or written whole by the SQL layer: pieces bound every transfer.
ALTER TABLE ${P}doc_depot ADD COLUMN CONTENT_SIZE BIGINT;
ALTER TABLE ${P}history ADD COLUMN CONTENT_SIZE BIGINT;
CREATE TABLE ${P}doc_depot_pieces (
    DD_PAGEID INTEGER NOT NULL, PIECE INTEGER NOT NULL, DATA BLOB NOT NULL, PRIMARY KEY (DD_PAGEID, PIECE));
CREATE TABLE ${P}history_pieces (
    Signature VARCHAR(48) NOT NULL, PIECE INTEGER NOT NULL, DATA BLOB NOT NULL, PRIMARY KEY (Signature, PIECE));
-- Whoever deletes a document or a version deletes its pieces with it.
CREATE TRIGGER ${P}trg_doc_depot_pieces AFTER DELETE ON doc_depot BEGIN
    DELETE FROM doc_depot_pieces WHERE DD_PAGEID = OLD.DD_PAGEID;
END;
CREATE TRIGGER ${P}trg_history_pieces AFTER DELETE ON history BEGIN
    DELETE FROM history_pieces WHERE Signature = OLD.Signature;
END;
