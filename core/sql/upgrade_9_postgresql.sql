-- The pages a user may view name their documents too (page_groups.LINKPAGEID), so that a content
-- search every hit must meet is asked of the visible pages' documents straight from one index,
-- without reading every page that shows such a document.
ALTER TABLE ${P}page_groups ADD COLUMN LINKPAGEID INTEGER;
UPDATE ${P}page_groups g SET LINKPAGEID = p.LINKPAGEID FROM ${P}pages p WHERE p.PAGEID = g.PAGEID;
CREATE INDEX ix_page_groups_documents ON ${P}page_groups (GROUPID, LINKPAGEID, PAGEID);

CREATE OR REPLACE FUNCTION ${P}orvo_page_groups_of_page() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        DELETE FROM ${P}page_groups WHERE PAGEID = OLD.PAGEID;
    END IF;
    IF TG_OP <> 'DELETE' AND NEW.TRASHID IS NULL THEN
        INSERT INTO ${P}page_groups (GROUPID, PAGEID, LINKPAGEID)
            SELECT DISTINCT g.ID, NEW.PAGEID, NEW.LINKPAGEID FROM ${P}groups g
            WHERE strpos(NEW.SECURITY, ':' || upper(lpad(to_hex(g.ID), 4, '0')) || ':') > 0
            ON CONFLICT DO NOTHING;
    END IF;
    RETURN NULL;
END $$;
DROP TRIGGER trg_pages_groups ON ${P}pages;
CREATE TRIGGER trg_pages_groups AFTER INSERT OR DELETE OR UPDATE OF SECURITY, PAGEID, TRASHID, LINKPAGEID
    ON ${P}pages FOR EACH ROW EXECUTE FUNCTION ${P}orvo_page_groups_of_page();

CREATE OR REPLACE FUNCTION ${P}orvo_page_groups_of_group() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        DELETE FROM ${P}page_groups WHERE GROUPID = OLD.ID;
    ELSE
        INSERT INTO ${P}page_groups (GROUPID, PAGEID, LINKPAGEID)
            SELECT NEW.ID, p.PAGEID, p.LINKPAGEID FROM ${P}pages p
            WHERE p.TRASHID IS NULL AND strpos(p.SECURITY, ':' || upper(lpad(to_hex(NEW.ID), 4, '0')) || ':') > 0
            ON CONFLICT DO NOTHING;
    END IF;
    RETURN NULL;
END $$;
