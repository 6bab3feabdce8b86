-- The trash. Deleting pages or a folder marks their rows with the deletion's entry in TRASH
-- instead of removing them; a folder's entry marks its sub-folders and every page below it too.
-- A row is live while its TRASHID is empty: the views live_folders and live_pages are that rule,
-- and page_groups holds live pages only, so the pages a user may view are live ones. Restoring
-- clears the marks; the purge removes the rows, and a document with its last page, live or trashed.
-- PLACE is the path of the folder the entry came from (its names, one per line), which restores it
-- when that folder is gone. CONTROL.TRASHDAYS is how long entries stay; 0 makes deletions final.
CREATE TABLE ${P}trash (
    ID INTEGER PRIMARY KEY AUTOINCREMENT, KIND INTEGER NOT NULL, FOLDERID INTEGER NOT NULL,
    OrvName VARCHAR(255), PLACE TEXT, NPAGES INTEGER NOT NULL DEFAULT 0, NFOLDERS INTEGER NOT NULL DEFAULT 0,
    DELETED_BY VARCHAR(64), DELETED_AT TIMESTAMP);
CREATE INDEX ${P}ix_trash_date ON trash (DELETED_AT);
CREATE INDEX ${P}ix_trash_user ON trash (DELETED_BY);

ALTER TABLE ${P}folders ADD COLUMN TRASHID INTEGER;
ALTER TABLE ${P}pages ADD COLUMN TRASHID INTEGER;
CREATE INDEX ${P}ix_folders_trash ON folders (TRASHID);
CREATE INDEX ${P}ix_pages_trash ON pages (TRASHID);
ALTER TABLE ${P}control ADD COLUMN TRASHDAYS INTEGER NOT NULL DEFAULT 30;

CREATE VIEW ${P}live_folders AS SELECT * FROM folders WHERE TRASHID IS NULL;
CREATE VIEW ${P}live_pages AS SELECT * FROM pages WHERE TRASHID IS NULL;

DROP TRIGGER ${P}trg_pages_groups_insert;
DROP TRIGGER ${P}trg_pages_groups_update;
DROP TRIGGER ${P}trg_groups_pages_insert;
CREATE TRIGGER ${P}trg_pages_groups_insert AFTER INSERT ON pages WHEN NEW.TRASHID IS NULL BEGIN
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID)
        SELECT g.ID, NEW.PAGEID FROM groups g WHERE instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0;
END;
CREATE TRIGGER ${P}trg_pages_groups_update AFTER UPDATE OF SECURITY, PAGEID, TRASHID ON pages BEGIN
    DELETE FROM page_groups WHERE PAGEID = OLD.PAGEID;
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID)
        SELECT g.ID, NEW.PAGEID FROM groups g
        WHERE NEW.TRASHID IS NULL AND instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0;
END;
CREATE TRIGGER ${P}trg_groups_pages_insert AFTER INSERT ON groups BEGIN
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID)
        SELECT NEW.ID, p.PAGEID FROM pages p
        WHERE p.TRASHID IS NULL AND instr(p.SECURITY, ':' || printf('%04X', NEW.ID) || ':') > 0;
END;
