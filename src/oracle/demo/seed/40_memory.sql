-- Memory of the demo instance: the SGA, its components and their resizes, the advice views,
-- and the PGA. The figures agree with the parameters: sga_target = sga_max_size = 1536M
-- (granules of 16M), pga_aggregate_target = 512M, db_block_size = 8192, and with each other:
--   Fixed SGA 2255768 + Redo Buffers 7319552 share the first granule;
--   buffer cache 69 granules (1104M), shared pool 23 (368M), large, java and streams pools
--   one each; v$sga's Variable Size is the pools plus what is left of the first granule.
-- The PGA in use and allocated is the sum over v$process, written by the sessions script.

-- ---------------------------------------------------------------------------------------------
-- SGA
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$sga" (name, value, con_id) VALUES
    ('Fixed Size', 2255768, 0),
    ('Variable Size', 443409512, 0),
    ('Database Buffers', 1157627904, 0),
    ('Redo Buffers', 7319552, 0);

INSERT INTO "demo_v$sgainfo" (name, bytes, resizeable, con_id) VALUES
    ('Fixed SGA Size', 2255768, 'No', 0),
    ('Redo Buffers', 7319552, 'No', 0),
    ('Buffer Cache Size', 1157627904, 'Yes', 0),
    ('Shared Pool Size', 385875968, 'Yes', 0),
    ('Large Pool Size', 16777216, 'Yes', 0),
    ('Java Pool Size', 16777216, 'Yes', 0),
    ('Streams Pool Size', 16777216, 'Yes', 0),
    ('Shared IO Pool Size', 0, 'Yes', 0),
    ('Granule Size', 16777216, 'No', 0),
    ('Maximum SGA Size', 1610612736, 'No', 0),
    ('Startup overhead in Shared Pool', 75497472, 'No', 0),
    ('Free SGA Memory Available', 0, NULL, 0);

-- The rows of one pool stay together, the rows without a pool first, as the server lists
-- them. Each pool's "free memory" is what its other rows leave of the pool's size.
CREATE TEMP TABLE demo_x_sgastat (n INTEGER PRIMARY KEY, pool TEXT, name TEXT, bytes INTEGER);
INSERT INTO demo_x_sgastat (pool, name, bytes) VALUES
    (NULL, 'fixed_sga', 2255768),
    (NULL, 'buffer_cache', 1157627904),
    (NULL, 'log_buffer', 7319552),
    ('shared pool', 'free memory', NULL),
    ('shared pool', 'SQLA', 71548904),
    ('shared pool', 'KGLH0', 54301224),
    ('shared pool', 'db_block_hash_buckets', 22544384),
    ('shared pool', 'KGLS', 11482344),
    ('shared pool', 'KGLHD', 9118920),
    ('shared pool', 'KQR M PO', 8127632),
    ('shared pool', 'PLMCD', 6205560),
    ('shared pool', 'ASH buffers', 8388608),
    ('shared pool', 'event statistics per sess', 7526400),
    ('shared pool', 'dbktb: trace buffer', 4915200),
    ('shared pool', 'KTI-UNDO', 4380480),
    ('shared pool', 'private strands', 2379776),
    ('shared pool', 'PL/SQL MPCODE', 3862176),
    ('shared pool', 'CCursor', 5437840),
    ('shared pool', 'PCursor', 3150896),
    ('shared pool', 'KQR L PO', 2211840),
    ('shared pool', 'FileOpenBlock', 3322152),
    ('shared pool', 'Checkpoint queue', 3073024),
    ('shared pool', 'obj stat memo', 1951272),
    ('shared pool', 'kglsim object batch', 1884456),
    ('shared pool', 'ksunfy : SSO free list', 1307360),
    ('shared pool', 'KTCCC OBJECT', 1132632),
    ('shared pool', 'library cache', 4923304),
    ('shared pool', 'row cache', 7484976),
    ('shared pool', 'sql area', 2834408),
    ('large pool', 'PX msg pool', 491520),
    ('large pool', 'free memory', NULL),
    ('java pool', 'joxs heap', 4220928),
    ('java pool', 'joxlod exec hp', 5245152),
    ('java pool', 'free memory', NULL),
    ('streams pool', 'kwqbsinfy:cco', 262176),
    ('streams pool', 'free memory', NULL);

UPDATE demo_x_sgastat
   SET bytes = (SELECT bytes FROM "demo_v$sgainfo" i
                 WHERE i.name = CASE demo_x_sgastat.pool
                                    WHEN 'shared pool' THEN 'Shared Pool Size'
                                    WHEN 'large pool' THEN 'Large Pool Size'
                                    WHEN 'java pool' THEN 'Java Pool Size'
                                    ELSE 'Streams Pool Size' END)
               - (SELECT sum(o.bytes) FROM demo_x_sgastat o
                   WHERE o.pool = demo_x_sgastat.pool AND o.name <> 'free memory')
 WHERE name = 'free memory';

INSERT INTO "demo_v$sgastat" (pool, name, bytes, con_id)
SELECT pool, name, bytes, 0 FROM demo_x_sgastat ORDER BY n;

DROP TABLE demo_x_sgastat;

CREATE TEMP TABLE demo_x_startup AS
SELECT coalesce((SELECT startup_time FROM "demo_v$instance"),
                julianday('now', 'localtime') - 1.37) AS startup;

-- The instance started with a smaller shared pool; six hours later the memory manager moved
-- a granule from the buffer cache to it.
WITH c (n, component, current_size, min_size, max_size, oper_count, oper_type, oper_mode)
AS (VALUES
    (1, 'shared pool', 385875968, 369098752, 385875968, 1, 'GROW', 'DEFERRED'),
    (2, 'large pool', 16777216, 16777216, 16777216, 0, 'STATIC', NULL),
    (3, 'java pool', 16777216, 16777216, 16777216, 0, 'STATIC', NULL),
    (4, 'streams pool', 16777216, 16777216, 16777216, 0, 'STATIC', NULL),
    (5, 'DEFAULT buffer cache', 1157627904, 1157627904, 1174405120, 1, 'SHRINK', 'DEFERRED'),
    (6, 'KEEP buffer cache', 0, 0, 0, 0, 'STATIC', NULL),
    (7, 'RECYCLE buffer cache', 0, 0, 0, 0, 'STATIC', NULL),
    (8, 'DEFAULT 2K buffer cache', 0, 0, 0, 0, 'STATIC', NULL),
    (9, 'DEFAULT 4K buffer cache', 0, 0, 0, 0, 'STATIC', NULL),
    (10, 'DEFAULT 8K buffer cache', 0, 0, 0, 0, 'STATIC', NULL),
    (11, 'DEFAULT 16K buffer cache', 0, 0, 0, 0, 'STATIC', NULL),
    (12, 'DEFAULT 32K buffer cache', 0, 0, 0, 0, 'STATIC', NULL),
    (13, 'Shared IO Pool', 0, 0, 0, 0, 'STATIC', NULL),
    (14, 'ASM Buffer Cache', 0, 0, 0, 0, 'STATIC', NULL))
INSERT INTO "demo_v$sga_dynamic_components" (
    component, current_size, min_size, max_size, user_specified_size, oper_count,
    last_oper_type, last_oper_mode, last_oper_time, granule_size, con_id)
SELECT c.component, c.current_size, c.min_size, c.max_size, 0, c.oper_count, c.oper_type,
       c.oper_mode,
       CASE WHEN c.oper_type = 'STATIC' THEN s.startup ELSE s.startup + 0.25 END, 16777216, 0
  FROM c CROSS JOIN demo_x_startup s ORDER BY c.n;

-- Startup sizes the pools statically; the later move shows as a shrink and a grow.
WITH r (n, component, oper_type, oper_mode, parameter, initial_size, target_size, hours)
AS (VALUES
    (1, 'shared pool', 'STATIC', NULL, 'shared_pool_size', 0, 369098752, 0),
    (2, 'large pool', 'STATIC', NULL, 'large_pool_size', 0, 16777216, 0),
    (3, 'java pool', 'STATIC', NULL, 'java_pool_size', 0, 16777216, 0),
    (4, 'streams pool', 'STATIC', NULL, 'streams_pool_size', 0, 16777216, 0),
    (5, 'DEFAULT buffer cache', 'STATIC', NULL, 'db_cache_size', 0, 1174405120, 0),
    (6, 'ASM Buffer Cache', 'STATIC', NULL, 'db_cache_size', 0, 0, 0),
    (7, 'DEFAULT buffer cache', 'SHRINK', 'DEFERRED', 'db_cache_size', 1174405120,
     1157627904, 6),
    (8, 'shared pool', 'GROW', 'DEFERRED', 'shared_pool_size', 369098752, 385875968, 6))
INSERT INTO "demo_v$sga_resize_ops" (component, oper_type, oper_mode, parameter, initial_size,
                                     target_size, final_size, status, start_time, end_time,
                                     con_id)
SELECT r.component, r.oper_type, r.oper_mode, r.parameter, r.initial_size, r.target_size,
       r.target_size, 'COMPLETE', s.startup + r.hours / 24.0,
       s.startup + r.hours / 24.0 + 1 / 86400.0, 0
  FROM r CROSS JOIN demo_x_startup s ORDER BY r.n;

DROP TABLE demo_x_startup;

-- ---------------------------------------------------------------------------------------------
-- Advice. Sizes in megabytes; the row with factor 1 is the current size. The buffer cache is
-- a little larger than it needs to be: reads stop falling below 896M. The Java pool is
-- mostly idle, so every size estimates the same; the Streams pool never spills.
-- ---------------------------------------------------------------------------------------------

WITH a (sga_size, db_time_factor) AS (VALUES
    (768, 1.3472), (1152, 1.0681), (1536, 1), (1920, 0.9823), (2304, 0.9741), (2688, 0.9738),
    (3072, 0.9738))
INSERT INTO "demo_v$sga_target_advice" (sga_size, sga_size_factor, estd_db_time,
                                        estd_db_time_factor, estd_physical_reads,
                                        estd_buffer_cache_size, estd_shared_pool_size, con_id)
SELECT sga_size, round(sga_size / 1536.0, 4), CAST(round(41873 * db_time_factor) AS INTEGER),
       db_time_factor, CAST(round(3201884 * (1 + (db_time_factor - 1) * 2.8)) AS INTEGER),
       sga_size - 432, 368 + (sga_size - 1536) / 8, 0
  FROM a ORDER BY sga_size;

WITH a (k, read_factor) AS (VALUES
    (1, 5.0873), (2, 2.6411), (3, 1.7326), (4, 1.3154), (5, 1.1309), (6, 1.0452),
    (7, 1.0124), (8, 1), (9, 1), (10, 1), (11, 0.9998), (12, 0.9996), (13, 0.9994),
    (14, 0.9993), (15, 0.9992), (16, 0.9991), (17, 0.9991), (18, 0.999), (19, 0.999),
    (20, 0.999))
INSERT INTO "demo_v$db_cache_advice" (
    id, name, block_size, advice_status, size_for_estimate, size_factor, buffers_for_estimate,
    estd_physical_read_factor, estd_physical_reads, estd_physical_read_time,
    estd_pct_of_db_time_for_reads, estd_cluster_reads, estd_cluster_read_time, con_id)
SELECT 3, 'DEFAULT', 8192, 'ON', size_mb, round(size_mb / 1104.0, 4), size_mb * 123,
       read_factor, CAST(round(3201884 * read_factor) AS INTEGER),
       CAST(round(1872 * read_factor) AS INTEGER), round(4.5 * read_factor, 1), 0, 0, 0
  FROM (SELECT k, read_factor,
               -- Estimates step by a tenth of the current size, rounded to granules.
               CASE WHEN k = 10 THEN 1104
                    ELSE CAST(round(1104 * k / 10.0 / 16) AS INTEGER) * 16 END AS size_mb
          FROM a)
 ORDER BY size_mb;

WITH a (size_mb, saved_factor) AS (VALUES
    (192, 0.9922), (224, 0.9951), (256, 0.9972), (288, 0.9986), (320, 0.9995), (352, 0.9999),
    (368, 1), (384, 1.0001), (416, 1.0003), (448, 1.0004), (480, 1.0005), (512, 1.0005),
    (544, 1.0005), (576, 1.0006), (608, 1.0006), (640, 1.0006), (672, 1.0006), (704, 1.0006),
    (736, 1.0006))
INSERT INTO "demo_v$shared_pool_advice" (
    shared_pool_size_for_estimate, shared_pool_size_factor, estd_lc_size,
    estd_lc_memory_objects, estd_lc_time_saved, estd_lc_time_saved_factor, estd_lc_load_time,
    estd_lc_load_time_factor, estd_lc_memory_object_hits, con_id)
SELECT size_mb, round(size_mb / 368.0, 4), min(size_mb - 182, 186 + (size_mb - 368) / 6),
       min(size_mb * 31, 11408 + (size_mb - 368) * 9),
       CAST(round(118452 * saved_factor) AS INTEGER), saved_factor,
       CAST(round(1043 * (2 - saved_factor) * (2 - saved_factor) * (2 - saved_factor))
            AS INTEGER),
       round((2 - saved_factor) * (2 - saved_factor) * (2 - saved_factor), 4),
       CAST(round(20419813 * saved_factor) AS INTEGER), 0
  FROM a ORDER BY size_mb;

WITH a (size_mb) AS (VALUES (4), (8), (12), (16), (20), (24), (28), (32))
INSERT INTO "demo_v$java_pool_advice" (
    java_pool_size_for_estimate, java_pool_size_factor, estd_lc_size, estd_lc_memory_objects,
    estd_lc_time_saved, estd_lc_time_saved_factor, estd_lc_load_time,
    estd_lc_load_time_factor, estd_lc_memory_object_hits, con_id)
SELECT size_mb, round(size_mb / 16.0, 4), 3, 174, 212, 1, 14, 1, 31870, 0
  FROM a ORDER BY size_mb;

WITH a (size_mb) AS (VALUES (4), (8), (12), (16), (20), (24), (28), (32), (36), (40))
INSERT INTO "demo_v$streams_pool_advice" (
    streams_pool_size_for_estimate, streams_pool_size_factor, estd_spill_count,
    estd_spill_time, estd_unspill_count, estd_unspill_time, con_id)
SELECT size_mb, round(size_mb / 16.0, 4), 0, 0, 0, 0, 0
  FROM a ORDER BY size_mb;

-- ---------------------------------------------------------------------------------------------
-- PGA
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$pgastat" (name, value, unit, con_id)
SELECT name, value, unit, 0 FROM (
    SELECT 1 AS n, 'aggregate PGA target parameter' AS name, 536870912 AS value,
           'bytes' AS unit
    UNION ALL SELECT 2, 'aggregate PGA auto target', 387973120, 'bytes'
    UNION ALL SELECT 3, 'global memory bound', 107366400, 'bytes'
    UNION ALL SELECT 4, 'total PGA inuse', (SELECT sum(pga_used_mem) FROM "demo_v$process"),
                     'bytes'
    UNION ALL SELECT 5, 'total PGA allocated', (SELECT sum(pga_alloc_mem) FROM "demo_v$process"),
                     'bytes'
    UNION ALL SELECT 6, 'maximum PGA allocated', 412221440, 'bytes'
    UNION ALL SELECT 7, 'total freeable PGA memory',
                     (SELECT sum(pga_freeable_mem) FROM "demo_v$process"), 'bytes'
    UNION ALL SELECT 8, 'process count', (SELECT count(*) FROM "demo_v$process"), NULL
    UNION ALL SELECT 9, 'max processes count', 71, NULL
    UNION ALL SELECT 10, 'PGA memory freed back to OS', 29614342144, 'bytes'
    UNION ALL SELECT 11, 'total PGA used for auto workareas', 5898240, 'bytes'
    UNION ALL SELECT 12, 'maximum PGA used for auto workareas', 101879808, 'bytes'
    UNION ALL SELECT 13, 'total PGA used for manual workareas', 0, 'bytes'
    UNION ALL SELECT 14, 'maximum PGA used for manual workareas', 530432, 'bytes'
    UNION ALL SELECT 15, 'over allocation count', 0, NULL
    UNION ALL SELECT 16, 'bytes processed', 58982752256, 'bytes'
    UNION ALL SELECT 17, 'extra bytes read/written', 2087641088, 'bytes'
    UNION ALL SELECT 18, 'cache hit percentage', 96.58, 'percent'
    UNION ALL SELECT 19, 'recompute count (total)', 70112, NULL)
 ORDER BY n;

-- Work areas by optimal size: buckets double from 2K to 4T. Small sorts run in memory; a few
-- large ones needed one pass.
WITH RECURSIVE b (k, low, high) AS (
    SELECT 0, 0, 2047
    UNION ALL
    SELECT k + 1, (high + 1), (high + 1) * 2 - 1 FROM b WHERE k < 31
),
w AS (
    SELECT low, high,
           CASE WHEN k <= 13 THEN (14 - k) * (14 - k) * 1930 + k * 311 ELSE 0 END AS optimal,
           CASE WHEN k BETWEEN 14 AND 17 THEN 18 - k ELSE 0 END AS onepass
      FROM b
)
INSERT INTO "demo_v$sql_workarea_histogram" (low_optimal_size, high_optimal_size,
                                             optimal_executions, onepass_executions,
                                             multipasses_executions, total_executions, con_id)
SELECT low, high, optimal, onepass, 0, optimal + onepass, 0 FROM w ORDER BY low;

-- The hit percentage grows with the target and levels off at 99 from 1.5 times the current
-- size; below an eighth of it the target would be overrun.
WITH a (factor, hit) AS (VALUES
    (0.125, 71), (0.25, 83), (0.5, 92), (0.75, 95), (1, 97), (1.2, 98), (1.4, 98), (1.6, 98),
    (1.8, 98), (2, 98), (3, 99), (4, 99), (6, 99), (8, 99))
INSERT INTO "demo_v$pga_target_advice" (
    pga_target_for_estimate, pga_target_factor, advice_status, bytes_processed, estd_time,
    estd_extra_bytes_rw, estd_pga_cache_hit_percentage, estd_overalloc_count, con_id)
SELECT CAST(536870912 * factor AS INTEGER), factor, 'ON', 58982752256,
       CAST(round(2918330 * 100.0 / hit) AS INTEGER),
       CAST(round(58982752256 * (100.0 / hit - 1)) AS INTEGER), hit,
       CASE WHEN factor < 0.25 THEN 14 WHEN factor < 0.5 THEN 3 ELSE 0 END, 0
  FROM a ORDER BY factor;
