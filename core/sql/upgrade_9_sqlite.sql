-- The pages a user may view name their documents too (page_groups.LINKPAGEID), so that a content
-- search every hit must meet is asked of the visible pages' documents straight from one index,
-- without reading every page that shows such a document.
ALTER TABLE ${P}page_groups ADD COLUMN LINKPAGEID INTEGER;
UPDATE ${P}page_groups SET LINKPAGEID = (SELECT p.LinkPageID FROM pages p WHERE p.PAGEID = page_groups.PAGEID);
CREATE INDEX ${P}ix_page_groups_documents ON page_groups (GROUPID, LINKPAGEID, PAGEID);

DROP TRIGGER ${P}trg_pages_groups_insert;
DROP TRIGGER ${P}trg_pages_groups_update;
DROP TRIGGER ${P}trg_groups_pages_insert;
CREATE TRIGGER ${P}trg_pages_groups_insert AFTER INSERT ON pages WHEN NEW.TRASHID IS NULL BEGIN
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID, LINKPAGEID)
        SELECT g.ID, NEW.PAGEID, NEW.LinkPageID FROM groups g
        WHERE instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0;
END;
CREATE TRIGGER ${P}trg_pages_groups_update AFTER UPDATE OF SECURITY, PAGEID, TRASHID, LinkPageID ON pages BEGIN
    DELETE FROM page_groups WHERE PAGEID = OLD.PAGEID;
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID, LINKPAGEID)
        SELECT g.ID, NEW.PAGEID, NEW.LinkPageID FROM groups g
        WHERE NEW.TRASHID IS NULL AND instr(NEW.SECURITY, ':' || printf('%04X', g.ID) || ':') > 0;
END;
CREATE TRIGGER ${P}trg_groups_pages_insert AFTER INSERT ON groups BEGIN
    INSERT OR IGNORE INTO page_groups (GROUPID, PAGEID, LINKPAGEID)
        SELECT NEW.ID, p.PAGEID, p.LinkPageID FROM pages p
        WHERE p.TRASHID IS NULL AND instr(p.SECURITY, ':' || printf('%04X', NEW.ID) || ':') > 0;
END;
