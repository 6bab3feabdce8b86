-- Content search by prefix: the inverted index on the texts' words already answers a prefix, so
-- nothing changes here; the step keeps both databases at the same version.
SELECT 1;
