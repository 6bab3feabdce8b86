-- Searching. Names are found by prefix with LIKE, which needs the pattern operator class whatever
-- the database's collation. The groups named by each page's group list are kept in a table of
-- their own by triggers, whoever writes the list, so that the pages a user may view are found by
-- index instead of by reading every list.
CREATE INDEX ix_pages_name_prefix ON ${P}pages (OrvName text_pattern_ops);
CREATE INDEX ix_folders_name_prefix ON ${P}folders (OrvName text_pattern_ops);

CREATE TABLE ${P}page_groups (
    GROUPID INTEGER NOT NULL, PAGEID INTEGER NOT NULL, PRIMARY KEY (GROUPID, PAGEID));
CREATE INDEX ix_page_groups_page ON ${P}page_groups (PAGEID);

INSERT INTO ${P}page_groups (GROUPID, PAGEID)
    SELECT g.ID, p.PAGEID FROM ${P}pages p JOIN ${P}groups g
    ON strpos(p.SECURITY, ':' || upper(lpad(to_hex(g.ID), 4, '0')) || ':') > 0
    GROUP BY g.ID, p.PAGEID;

CREATE FUNCTION ${P}orvo_page_groups_of_page() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        DELETE FROM ${P}page_groups WHERE PAGEID = OLD.PAGEID;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        INSERT INTO ${P}page_groups (GROUPID, PAGEID)
            SELECT DISTINCT g.ID, NEW.PAGEID FROM ${P}groups g
            WHERE strpos(NEW.SECURITY, ':' || upper(lpad(to_hex(g.ID), 4, '0')) || ':') > 0
            ON CONFLICT DO NOTHING;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_pages_groups AFTER INSERT OR DELETE OR UPDATE OF SECURITY, PAGEID ON ${P}pages
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_page_groups_of_page();

-- A group's token may stand in lists before or after the group itself exists.
CREATE FUNCTION ${P}orvo_page_groups_of_group() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        DELETE FROM ${P}page_groups WHERE GROUPID = OLD.ID;
    ELSE
        INSERT INTO ${P}page_groups (GROUPID, PAGEID)
            SELECT NEW.ID, p.PAGEID FROM ${P}pages p
            WHERE strpos(p.SECURITY, ':' || upper(lpad(to_hex(NEW.ID), 4, '0')) || ':') > 0
            ON CONFLICT DO NOTHING;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER trg_groups_pages AFTER INSERT OR DELETE ON ${P}groups
    FOR EACH ROW EXECUTE FUNCTION ${P}orvo_page_groups_of_group();

-- Contained text is found by trigram index where the pg_trgm extension can be had; where it cannot,
-- those searches read the rows and the upgrade goes on.
DO $$
BEGIN
    CREATE EXTENSION IF NOT EXISTS pg_trgm;
EXCEPTION WHEN OTHERS THEN
    RAISE NOTICE 'pg_trgm not available (%): no trigram indexes', SQLERRM;
END $$;
DO $$
DECLARE
    ops TEXT;
BEGIN
    SELECT quote_ident(n.nspname) || '.gin_trgm_ops' INTO ops
        FROM pg_opclass c JOIN pg_namespace n ON n.oid = c.opcnamespace
        WHERE c.opcname = 'gin_trgm_ops' LIMIT 1;
    IF ops IS NOT NULL THEN
        EXECUTE format('CREATE INDEX ix_pages_name_trgm ON ${P}pages USING gin (OrvName %s)', ops);
        EXECUTE format('CREATE INDEX ix_pages_description_trgm ON ${P}pages USING gin (Description %s)', ops);
        EXECUTE format('CREATE INDEX ix_pages_keywords_trgm ON ${P}pages USING gin (Keywords %s)', ops);
        EXECUTE format('CREATE INDEX ix_folders_name_trgm ON ${P}folders USING gin (OrvName %s)', ops);
    END IF;
END $$;
