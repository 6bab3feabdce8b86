-- Content search by prefix: the full-text index keeps every word's first two, three and four
-- letters as terms of their own, so "kaka*" reads one list of documents instead of walking every
-- word it starts. The index is made again from the stored texts.
DROP TABLE ${P}content_fts;
CREATE VIRTUAL TABLE ${P}content_fts USING fts5(
    BODY, content = 'content_text', content_rowid = 'ID', tokenize = 'unicode61 remove_diacritics 2',
    prefix = '2 3 4');
INSERT INTO ${P}content_fts (content_fts) VALUES ('rebuild');
