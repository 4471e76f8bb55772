-- Memory of the demo instance: the SGA, its components and their resizes, the advice curves,
-- and the PGA. The figures agree with the parameters: sga_max_size = 1536M (granules of 16M),
-- from release 10 sga_target = 1536M, before it the pools sized by their own parameters;
-- pga_aggregate_target = 512M, db_block_size = 8192:
--   Fixed SGA 2255768 + Redo Buffers 7319552 share the first granule;
--   buffer cache 69 granules (1104M), shared pool 23 (368M), large and java pools one each,
--   the streams pool (release 10 on) one more; before release 10 its granule stays free.
-- This script writes what the instance started with; 41_memory_derived.sql works out the rest
-- (v$sgainfo, v$sga, free memory of the pools, the advice views, the PGA target figures) and is
-- run again whenever ALTER SYSTEM resizes the memory.
-- The PGA in use and allocated is the sum over v$process, written by the sessions script.

CREATE TEMP TABLE demo_x_memory_env AS
SELECT CAST((SELECT value FROM demo_x_settings WHERE name = 'release_key') AS INTEGER) AS rk,
       coalesce((SELECT startup_time FROM "demo_v$instance"),
                julianday('now', 'localtime') - 1.37) AS startup;

-- ---------------------------------------------------------------------------------------------
-- SGA
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$sga" (name, value, con_id) VALUES
    ('Fixed Size', 2255768, 0),
    ('Variable Size', NULL, 0),
    ('Database Buffers', NULL, 0),
    ('Redo Buffers', 7319552, 0);

INSERT INTO "demo_v$sgainfo" (name, bytes, resizeable, con_id) VALUES
    ('Fixed SGA Size', 2255768, 'No', 0),
    ('Redo Buffers', 7319552, 'No', 0),
    ('Buffer Cache Size', NULL, 'Yes', 0),
    ('Shared Pool Size', NULL, 'Yes', 0),
    ('Large Pool Size', NULL, 'Yes', 0),
    ('Java Pool Size', NULL, 'Yes', 0),
    ('Streams Pool Size', NULL, 'Yes', 0),
    ('Shared IO Pool Size', 0, 'Yes', 0),
    ('Granule Size', 16777216, 'No', 0),
    ('Maximum SGA Size', NULL, 'No', 0),
    ('Startup overhead in Shared Pool', 75497472, 'No', 0),
    ('Free SGA Memory Available', NULL, NULL, 0);

-- The rows of one pool stay together, the rows without a pool first, as the server lists
-- them. Each pool's "free memory" is what its other rows leave of the pool's size.
CREATE TEMP TABLE demo_x_sgastat (n INTEGER PRIMARY KEY, pool TEXT, name TEXT, bytes INTEGER);
INSERT INTO demo_x_sgastat (pool, name, bytes) VALUES
    (NULL, 'fixed_sga', 2255768),
    (NULL, 'buffer_cache', NULL),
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

-- The streams pool came with release 10.
DELETE FROM demo_x_sgastat
 WHERE pool = 'streams pool' AND (SELECT rk FROM demo_x_memory_env) < 10010000;

INSERT INTO "demo_v$sgastat" (pool, name, bytes, con_id)
SELECT pool, name, bytes, 0 FROM demo_x_sgastat ORDER BY n;

DROP TABLE demo_x_sgastat;

-- From release 10 the memory manager moved a granule from the buffer cache to the shared pool
-- six hours after startup; before it the pools keep the sizes they started with.
WITH c (n, component, current_size, min_size, max_size, oper_count, oper_type, oper_mode,
        since_key, asmm_only)
AS (VALUES
    (1, 'shared pool', 385875968, 369098752, 385875968, 1, 'GROW', 'DEFERRED', 0, 1),
    (1, 'shared pool', 385875968, 385875968, 385875968, 0, 'STATIC', NULL, 0, 0),
    (2, 'large pool', 16777216, 16777216, 16777216, 0, 'STATIC', NULL, 0, 2),
    (3, 'java pool', 16777216, 16777216, 16777216, 0, 'STATIC', NULL, 0, 2),
    (4, 'streams pool', 16777216, 16777216, 16777216, 0, 'STATIC', NULL, 10010000, 2),
    (5, 'DEFAULT buffer cache', 1157627904, 1157627904, 1174405120, 1, 'SHRINK', 'DEFERRED', 0,
     1),
    (5, 'DEFAULT buffer cache', 1157627904, 1157627904, 1157627904, 0, 'STATIC', NULL, 0, 0),
    (6, 'KEEP buffer cache', 0, 0, 0, 0, 'STATIC', NULL, 0, 2),
    (7, 'RECYCLE buffer cache', 0, 0, 0, 0, 'STATIC', NULL, 0, 2),
    (8, 'DEFAULT 2K buffer cache', 0, 0, 0, 0, 'STATIC', NULL, 0, 2),
    (9, 'DEFAULT 4K buffer cache', 0, 0, 0, 0, 'STATIC', NULL, 0, 2),
    (10, 'DEFAULT 8K buffer cache', 0, 0, 0, 0, 'STATIC', NULL, 0, 2),
    (11, 'DEFAULT 16K buffer cache', 0, 0, 0, 0, 'STATIC', NULL, 0, 2),
    (12, 'DEFAULT 32K buffer cache', 0, 0, 0, 0, 'STATIC', NULL, 0, 2),
    (13, 'Shared IO Pool', 0, 0, 0, 0, 'STATIC', NULL, 11010000, 2),
    (14, 'ASM Buffer Cache', 0, 0, 0, 0, 'STATIC', NULL, 10010000, 2))
INSERT INTO "demo_v$sga_dynamic_components" (
    component, current_size, min_size, max_size, user_specified_size, oper_count,
    last_oper_type, last_oper_mode, last_oper_time, granule_size, con_id)
SELECT c.component, c.current_size, c.min_size, c.max_size,
       CASE WHEN e.rk < 10010000 THEN c.current_size ELSE 0 END, c.oper_count, c.oper_type,
       c.oper_mode,
       CASE WHEN c.oper_type = 'STATIC' THEN e.startup ELSE e.startup + 0.25 END, 16777216, 0
  FROM c CROSS JOIN demo_x_memory_env e
 WHERE e.rk >= c.since_key
   AND (c.asmm_only = 2 OR c.asmm_only = (e.rk >= 10010000))
 ORDER BY c.n;

-- Startup sizes the pools statically; the later move shows as a shrink and a grow.
WITH r (n, component, oper_type, oper_mode, parameter, initial_size, target_size, hours,
        since_key, asmm_only)
AS (VALUES
    (1, 'shared pool', 'STATIC', NULL, 'shared_pool_size', 0, 369098752, 0, 0, 1),
    (1, 'shared pool', 'STATIC', NULL, 'shared_pool_size', 0, 385875968, 0, 0, 0),
    (2, 'large pool', 'STATIC', NULL, 'large_pool_size', 0, 16777216, 0, 0, 2),
    (3, 'java pool', 'STATIC', NULL, 'java_pool_size', 0, 16777216, 0, 0, 2),
    (4, 'streams pool', 'STATIC', NULL, 'streams_pool_size', 0, 16777216, 0, 10010000, 2),
    (5, 'DEFAULT buffer cache', 'STATIC', NULL, 'db_cache_size', 0, 1174405120, 0, 0, 1),
    (5, 'DEFAULT buffer cache', 'STATIC', NULL, 'db_cache_size', 0, 1157627904, 0, 0, 0),
    (6, 'ASM Buffer Cache', 'STATIC', NULL, 'db_cache_size', 0, 0, 0, 10010000, 2),
    (7, 'DEFAULT buffer cache', 'SHRINK', 'DEFERRED', 'db_cache_size', 1174405120,
     1157627904, 6, 0, 1),
    (8, 'shared pool', 'GROW', 'DEFERRED', 'shared_pool_size', 369098752, 385875968, 6, 0, 1))
INSERT INTO "demo_v$sga_resize_ops" (component, oper_type, oper_mode, parameter, initial_size,
                                     target_size, final_size, status, start_time, end_time,
                                     con_id)
SELECT r.component, r.oper_type, r.oper_mode, r.parameter, r.initial_size, r.target_size,
       r.target_size, 'COMPLETE', e.startup + r.hours / 24.0,
       e.startup + r.hours / 24.0 + 1 / 86400.0, 0
  FROM r CROSS JOIN demo_x_memory_env e
 WHERE e.rk >= r.since_key
   AND (r.asmm_only = 2 OR r.asmm_only = (e.rk >= 10010000))
 ORDER BY r.n;

-- ---------------------------------------------------------------------------------------------
-- Advice curves: what each measure would be at a size in megabytes, whatever the current size
-- is; the advice views are read off them around the current size. The buffer cache is larger
-- than it needs to be: reads stop falling at 880M. The SGA as a whole would lose nothing at
-- 1344M. The Java pool is mostly idle, so every size estimates the same; the Streams pool never
-- spills. The PGA's hit percentage grows with the target and levels off at 99 from 1536M.
-- ---------------------------------------------------------------------------------------------

CREATE TABLE demo_x_memory_curve (advice TEXT, size_mb REAL, value REAL);
INSERT INTO demo_x_memory_curve (advice, size_mb, value) VALUES
    ('sga', 384, 2.4133), ('sga', 768, 1.3472), ('sga', 960, 1.1404), ('sga', 1152, 1.0355),
    ('sga', 1344, 1), ('sga', 1536, 1), ('sga', 1728, 0.9987), ('sga', 1920, 0.9979),
    ('sga', 2304, 0.9974), ('sga', 2688, 0.9973), ('sga', 3072, 0.9973),
    ('cache', 112, 5.0873), ('cache', 224, 2.6411), ('cache', 336, 1.7326),
    ('cache', 448, 1.3154), ('cache', 560, 1.1309), ('cache', 656, 1.0452),
    ('cache', 768, 1.0124), ('cache', 880, 1), ('cache', 1104, 1), ('cache', 1216, 0.9998),
    ('cache', 1328, 0.9996), ('cache', 1440, 0.9994), ('cache', 1552, 0.9993),
    ('cache', 1664, 0.9992), ('cache', 1776, 0.9991), ('cache', 1984, 0.999),
    ('shared', 96, 0.9711), ('shared', 192, 0.9922), ('shared', 224, 0.9951),
    ('shared', 256, 0.9972), ('shared', 288, 0.9986), ('shared', 320, 0.9995),
    ('shared', 352, 0.9999), ('shared', 368, 1), ('shared', 384, 1.0001),
    ('shared', 416, 1.0003), ('shared', 448, 1.0004), ('shared', 480, 1.0005),
    ('shared', 544, 1.0005), ('shared', 576, 1.0006),
    ('java', 0, 1),
    ('streams', 0, 0),
    ('pga', 32, 58), ('pga', 64, 71), ('pga', 128, 83), ('pga', 256, 92), ('pga', 384, 95),
    ('pga', 512, 97), ('pga', 615, 98), ('pga', 1536, 99);

-- ---------------------------------------------------------------------------------------------
-- PGA
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$pgastat" (name, value, unit, con_id)
SELECT name, value, unit, 0 FROM (
    SELECT 1 AS n, 'aggregate PGA target parameter' AS name, NULL AS value,
           'bytes' AS unit
    UNION ALL SELECT 2, 'aggregate PGA auto target', NULL, 'bytes'
    UNION ALL SELECT 3, 'global memory bound', NULL, 'bytes'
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

DROP TABLE demo_x_memory_env;
