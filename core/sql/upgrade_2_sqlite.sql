-- Searching. Names found by prefix or equality use the name indexes of version 1 (LIKE keeps case
-- on every connection). The groups named by each page's group list are kept in a table of their
-- own by triggers, whoever writes the list, so that the pages a user may view are found by index
-- instead of by reading every list.

CREATE TABLE ${P}page_groups (
    GROUPID INTEGER NOT NULL, PAGEID INTEGER NOT NULL, PRIMARY KEY (GROUPID, PAGEID)) WITHOUT ROWID;
CREATE INDEX ${P}ix_page_groups_page ON page_groups (PAGEID);

INSERT OR IGNORE INTO ${P}page_groups (GROUPID, PAGEID)
    SELECT g.ID, p.PAGEID FROM ${P}pages p JOIN ${P}groups g
    ON instr(p.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0;

CREATE TRIGGER ${P}trg_pages_groups_insert AFTER INSERT ON pages BEGIN
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID)
        SELECT g.ID, NEW.PAGEID FROM groups g WHERE instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0;
END;
CREATE TRIGGER ${P}trg_pages_groups_update AFTER UPDATE OF SECURITY, PAGEID ON pages BEGIN
    DELETE FROM page_groups WHERE PAGEID = OLD.PAGEID;
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID)
        SELECT g.ID, NEW.PAGEID FROM groups g WHERE instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0;
END;
CREATE TRIGGER ${P}trg_pages_groups_delete AFTER DELETE ON pages BEGIN
    DELETE FROM page_groups WHERE PAGEID = OLD.PAGEID;
END;
-- A group's token may stand in lists before or after the group itself exists.
CREATE TRIGGER ${P}trg_groups_pages_insert AFTER INSERT ON groups BEGIN
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID)
        SELECT NEW.ID, p.PAGEID FROM pages p WHERE instr(p.SECURITY, ':' || printf('%04X', NEW.ID) || ':') > 0;
END;
CREATE TRIGGER ${P}trg_groups_pages_delete AFTER DELETE ON groups BEGIN
    DELETE FROM page_groups WHERE GROUPID = OLD.ID;
END;
