-- What follows from the memory parameters and the current sizes of the SGA components: the
-- sizes in v$sgainfo and v$sga, the free memory of each pool in v$sgastat, the advice views
-- read off the curves of demo_x_memory_curve around the current sizes, and the target figures
-- of v$pgastat. Run after 40_memory.sql when the instance is created, and again by ALTER SYSTEM
-- after every change of the memory, so it only ever replaces what it writes.

CREATE TEMP TABLE demo_x_memory_now AS
SELECT coalesce((SELECT CAST(value AS INTEGER) FROM "demo_v$parameter"
                  WHERE name = 'sga_max_size'), 0) AS sga_max,
       coalesce((SELECT CAST(value AS INTEGER) FROM "demo_v$parameter"
                  WHERE name = 'sga_target'), 0) AS sga_target,
       coalesce((SELECT CAST(value AS INTEGER) FROM "demo_v$parameter"
                  WHERE name = 'pga_aggregate_target'), 0) AS pga_target,
       (SELECT bytes FROM "demo_v$sgainfo" WHERE name = 'Granule Size') AS granule,
       coalesce((SELECT sum(current_size) FROM "demo_v$sga_dynamic_components"
                  WHERE component LIKE '%buffer cache'), 0) AS buffers,
       coalesce((SELECT current_size FROM "demo_v$sga_dynamic_components"
                  WHERE component = 'DEFAULT buffer cache'), 0) AS cache,
       coalesce((SELECT current_size FROM "demo_v$sga_dynamic_components"
                  WHERE component = 'shared pool'), 0) AS shared,
       coalesce((SELECT current_size FROM "demo_v$sga_dynamic_components"
                  WHERE component = 'java pool'), 0) AS java,
       coalesce((SELECT current_size FROM "demo_v$sga_dynamic_components"
                  WHERE component = 'streams pool'), 0) AS streams,
       coalesce((SELECT sum(current_size) FROM "demo_v$sga_dynamic_components"), 0) AS total;

-- ---- SGA sizes ------------------------------------------------------------------------------

UPDATE "demo_v$sgainfo"
   SET bytes = CASE name
       WHEN 'Buffer Cache Size' THEN (SELECT buffers FROM demo_x_memory_now)
       WHEN 'Maximum SGA Size' THEN (SELECT sga_max FROM demo_x_memory_now)
       WHEN 'Free SGA Memory Available' THEN
           (SELECT max(0, sga_max - granule - total) FROM demo_x_memory_now)
       ELSE coalesce((SELECT current_size FROM "demo_v$sga_dynamic_components" c
                       WHERE lower(c.component) || ' size' = lower("demo_v$sgainfo".name)), 0)
       END
 WHERE name IN ('Buffer Cache Size', 'Shared Pool Size', 'Large Pool Size', 'Java Pool Size',
                'Streams Pool Size', 'Maximum SGA Size', 'Free SGA Memory Available');

UPDATE "demo_v$sga"
   SET value = (SELECT buffers FROM demo_x_memory_now)
 WHERE name = 'Database Buffers';
-- Whatever is not fixed, redo or buffers, free SGA memory included.
UPDATE "demo_v$sga"
   SET value = (SELECT sga_max - buffers FROM demo_x_memory_now)
               - (SELECT sum(value) FROM "demo_v$sga"
                   WHERE name IN ('Fixed Size', 'Redo Buffers'))
 WHERE name = 'Variable Size';

UPDATE "demo_v$sgastat"
   SET bytes = (SELECT buffers FROM demo_x_memory_now)
 WHERE pool IS NULL AND name = 'buffer_cache';
UPDATE "demo_v$sgastat"
   SET bytes = max(0, coalesce((SELECT current_size FROM "demo_v$sga_dynamic_components" c
                                 WHERE c.component = "demo_v$sgastat".pool), 0)
                      - (SELECT coalesce(sum(o.bytes), 0) FROM "demo_v$sgastat" o
                          WHERE o.pool = "demo_v$sgastat".pool AND o.name <> 'free memory'))
 WHERE name = 'free memory';

-- ---- Advice ---------------------------------------------------------------------------------

-- The sizes each view estimates, as factors of the current size rounded to a step (granules
-- for the SGA, the cache and the shared pool, 4M for the small pools); the current size itself
-- comes first so that a rounded neighbour never takes its place.
CREATE TEMP TABLE demo_x_advice (advice TEXT, factor REAL, size_mb REAL, current_mb REAL,
                                 lo REAL, hi REAL, value REAL, UNIQUE (advice, size_mb));
WITH f (advice, factor) AS (VALUES
    ('sga', 0.5), ('sga', 0.625), ('sga', 0.75), ('sga', 0.875), ('sga', 1), ('sga', 1.125),
    ('sga', 1.25), ('sga', 1.5), ('sga', 1.75), ('sga', 2),
    ('cache', 0.1), ('cache', 0.2), ('cache', 0.3), ('cache', 0.4), ('cache', 0.5),
    ('cache', 0.6), ('cache', 0.7), ('cache', 0.8), ('cache', 0.9), ('cache', 1),
    ('cache', 1.1), ('cache', 1.2), ('cache', 1.3), ('cache', 1.4), ('cache', 1.5),
    ('cache', 1.6), ('cache', 1.7), ('cache', 1.8), ('cache', 1.9), ('cache', 2),
    ('shared', 0.5), ('shared', 0.6), ('shared', 0.7), ('shared', 0.8), ('shared', 0.9),
    ('shared', 1), ('shared', 1.1), ('shared', 1.2), ('shared', 1.3), ('shared', 1.4),
    ('shared', 1.5), ('shared', 1.6), ('shared', 1.7), ('shared', 1.8), ('shared', 1.9),
    ('shared', 2),
    ('java', 0.25), ('java', 0.5), ('java', 0.75), ('java', 1), ('java', 1.25), ('java', 1.5),
    ('java', 1.75), ('java', 2),
    ('streams', 0.25), ('streams', 0.5), ('streams', 0.75), ('streams', 1), ('streams', 1.25),
    ('streams', 1.5), ('streams', 1.75), ('streams', 2), ('streams', 2.25), ('streams', 2.5),
    ('pga', 0.125), ('pga', 0.25), ('pga', 0.5), ('pga', 0.75), ('pga', 1), ('pga', 1.2),
    ('pga', 1.4), ('pga', 1.6), ('pga', 1.8), ('pga', 2), ('pga', 3), ('pga', 4), ('pga', 6),
    ('pga', 8)),
c (advice, current_mb, step_mb) AS (
    SELECT 'sga', sga_target / 1048576.0, granule / 1048576 FROM demo_x_memory_now
    UNION ALL SELECT 'cache', cache / 1048576.0, granule / 1048576 FROM demo_x_memory_now
    UNION ALL SELECT 'shared', shared / 1048576.0, granule / 1048576 FROM demo_x_memory_now
    UNION ALL SELECT 'java', java / 1048576.0, 4 FROM demo_x_memory_now
    UNION ALL SELECT 'streams', streams / 1048576.0, 4 FROM demo_x_memory_now
    UNION ALL SELECT 'pga', pga_target / 1048576.0, 0 FROM demo_x_memory_now)
INSERT OR IGNORE INTO demo_x_advice (advice, factor, size_mb, current_mb)
SELECT f.advice, f.factor,
       CASE WHEN f.factor = 1 OR c.step_mb = 0 THEN c.current_mb * f.factor
            ELSE max(c.step_mb, round(c.current_mb * f.factor / c.step_mb) * c.step_mb) END,
       c.current_mb
  FROM f JOIN c ON c.advice = f.advice
 WHERE c.current_mb > 0
 ORDER BY f.factor <> 1, f.advice, f.factor;

-- Straight lines between the points of a curve, level beyond its ends.
UPDATE demo_x_advice
   SET lo = (SELECT max(k.size_mb) FROM demo_x_memory_curve k
              WHERE k.advice = demo_x_advice.advice AND k.size_mb <= demo_x_advice.size_mb),
       hi = (SELECT min(k.size_mb) FROM demo_x_memory_curve k
              WHERE k.advice = demo_x_advice.advice AND k.size_mb >= demo_x_advice.size_mb);
UPDATE demo_x_advice
   SET value = CASE
       WHEN lo IS NULL OR hi = lo THEN
           (SELECT k.value FROM demo_x_memory_curve k
             WHERE k.advice = demo_x_advice.advice AND k.size_mb = demo_x_advice.hi)
       WHEN hi IS NULL THEN
           (SELECT k.value FROM demo_x_memory_curve k
             WHERE k.advice = demo_x_advice.advice AND k.size_mb = demo_x_advice.lo)
       ELSE (SELECT l.value + (h.value - l.value) * (demo_x_advice.size_mb - l.size_mb)
                              / (h.size_mb - l.size_mb)
               FROM demo_x_memory_curve l, demo_x_memory_curve h
              WHERE l.advice = demo_x_advice.advice AND l.size_mb = demo_x_advice.lo
                AND h.advice = demo_x_advice.advice AND h.size_mb = demo_x_advice.hi) END;

-- Every view but the PGA's gives its estimate as a factor of the one at the current size.
UPDATE demo_x_advice
   SET value = round(value / (SELECT c.value FROM demo_x_advice c
                               WHERE c.advice = demo_x_advice.advice AND c.factor = 1), 4)
 WHERE advice <> 'pga'
   AND (SELECT c.value FROM demo_x_advice c
         WHERE c.advice = demo_x_advice.advice AND c.factor = 1) <> 0;

DELETE FROM "demo_v$sga_target_advice";
INSERT INTO "demo_v$sga_target_advice" (sga_size, sga_size_factor, estd_db_time,
                                        estd_db_time_factor, estd_physical_reads,
                                        estd_buffer_cache_size, estd_shared_pool_size, con_id)
SELECT CAST(a.size_mb AS INTEGER), round(a.size_mb / a.current_mb, 4),
       CAST(round(41873 * a.value) AS INTEGER), a.value,
       CAST(round(3201884 * (1 + (a.value - 1) * 2.8)) AS INTEGER),
       CAST(a.size_mb - (a.current_mb - n.cache / 1048576) AS INTEGER),
       CAST(n.shared / 1048576 + (a.size_mb - a.current_mb) / 8 AS INTEGER), 0
  FROM demo_x_advice a CROSS JOIN demo_x_memory_now n
 WHERE a.advice = 'sga'
 ORDER BY a.size_mb;

DELETE FROM "demo_v$db_cache_advice";
INSERT INTO "demo_v$db_cache_advice" (
    id, name, block_size, advice_status, size_for_estimate, size_factor, buffers_for_estimate,
    estd_physical_read_factor, estd_physical_reads, estd_physical_read_time,
    estd_pct_of_db_time_for_reads, estd_cluster_reads, estd_cluster_read_time, con_id)
SELECT 3, 'DEFAULT', 8192, 'ON', CAST(size_mb AS INTEGER), round(size_mb / current_mb, 4),
       CAST(size_mb * 123 AS INTEGER), value, CAST(round(3201884 * value) AS INTEGER),
       CAST(round(1872 * value) AS INTEGER), round(4.5 * value, 1), 0, 0, 0
  FROM demo_x_advice
 WHERE advice = 'cache'
 ORDER BY size_mb;

DELETE FROM "demo_v$shared_pool_advice";
INSERT INTO "demo_v$shared_pool_advice" (
    shared_pool_size_for_estimate, shared_pool_size_factor, estd_lc_size,
    estd_lc_memory_objects, estd_lc_time_saved, estd_lc_time_saved_factor, estd_lc_load_time,
    estd_lc_load_time_factor, estd_lc_memory_object_hits, con_id)
SELECT CAST(size_mb AS INTEGER), round(size_mb / current_mb, 4),
       CAST(min(size_mb - 182, 186 + (size_mb - 368) / 6) AS INTEGER),
       CAST(min(size_mb * 31, 11408 + (size_mb - 368) * 9) AS INTEGER),
       CAST(round(118452 * value) AS INTEGER), value,
       CAST(round(1043 * (2 - value) * (2 - value) * (2 - value)) AS INTEGER),
       round((2 - value) * (2 - value) * (2 - value), 4),
       CAST(round(20419813 * value) AS INTEGER), 0
  FROM demo_x_advice
 WHERE advice = 'shared'
 ORDER BY size_mb;

DELETE FROM "demo_v$java_pool_advice";
INSERT INTO "demo_v$java_pool_advice" (
    java_pool_size_for_estimate, java_pool_size_factor, estd_lc_size, estd_lc_memory_objects,
    estd_lc_time_saved, estd_lc_time_saved_factor, estd_lc_load_time,
    estd_lc_load_time_factor, estd_lc_memory_object_hits, con_id)
SELECT CAST(size_mb AS INTEGER), round(size_mb / current_mb, 4), 3, 174, 212, value, 14, 1,
       31870, 0
  FROM demo_x_advice
 WHERE advice = 'java'
 ORDER BY size_mb;

DELETE FROM "demo_v$streams_pool_advice";
INSERT INTO "demo_v$streams_pool_advice" (
    streams_pool_size_for_estimate, streams_pool_size_factor, estd_spill_count,
    estd_spill_time, estd_unspill_count, estd_unspill_time, con_id)
SELECT CAST(size_mb AS INTEGER), round(size_mb / current_mb, 4), 0, value, 0, 0, 0
  FROM demo_x_advice
 WHERE advice = 'streams'
 ORDER BY size_mb;

DELETE FROM "demo_v$pga_target_advice";
INSERT INTO "demo_v$pga_target_advice" (
    pga_target_for_estimate, pga_target_factor, advice_status, bytes_processed, estd_time,
    estd_extra_bytes_rw, estd_pga_cache_hit_percentage, estd_overalloc_count, con_id)
SELECT CAST(round(size_mb * 1048576) AS INTEGER), factor, 'ON', 58982752256,
       CAST(round(2918330 * 100.0 / round(value)) AS INTEGER),
       CAST(round(58982752256 * (100.0 / round(value) - 1)) AS INTEGER), round(value),
       CASE WHEN size_mb < 128 THEN 14 WHEN size_mb < 256 THEN 3 ELSE 0 END, 0
  FROM demo_x_advice
 WHERE advice = 'pga'
 ORDER BY size_mb;

-- ---- PGA ------------------------------------------------------------------------------------

UPDATE "demo_v$pgastat"
   SET value = CASE name
       WHEN 'aggregate PGA target parameter' THEN (SELECT pga_target FROM demo_x_memory_now)
       WHEN 'aggregate PGA auto target' THEN
           (SELECT CAST(pga_target * 0.7227 AS INTEGER) FROM demo_x_memory_now)
       ELSE (SELECT min(pga_target / 5 / 1024 * 1024, 1073741824) FROM demo_x_memory_now) END
 WHERE name IN ('aggregate PGA target parameter', 'aggregate PGA auto target',
                'global memory bound');

DROP TABLE demo_x_advice;
DROP TABLE demo_x_memory_now;
