-- The SHA-256 of each stored content, as 64 lowercase hexadecimal digits: of every version in
-- HISTORY, and of the current content in DOC_DEPOT (an image's only content, or the latest
-- version), which an import looks its file up by. Content stored before this version has none
-- and is matched by nothing.
ALTER TABLE ${P}history ADD COLUMN CONTENT_SHA256 VARCHAR(64);
ALTER TABLE ${P}doc_depot ADD COLUMN CONTENT_SHA256 VARCHAR(64);
CREATE INDEX ix_doc_depot_sha256 ON ${P}doc_depot (CONTENT_SHA256);
