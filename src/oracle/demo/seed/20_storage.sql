-- Storage of the demo instance: tablespaces, data and temp files, segments with their extents,
-- free space, usage metrics and undo (rollback segments, undo extents, undo statistics).
--
-- The layout is computed rather than typed: demo_x_seg lists every segment, and every hole
-- left by a dropped one, in the physical order of its file; the extents follow the allocation
-- rule of the tablespace and are laid out one after another from block 128 (the first blocks
-- of a locally managed file hold its header and bitmap). Free space is the holes and the tail
-- of each file. So, per data file, the blocks of dba_extents plus those of dba_free_space
-- always make USER_BLOCKS, and every view below agrees with every other.

-- ---------------------------------------------------------------------------------------------
-- Tablespaces
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_ts (
    ts_no INTEGER PRIMARY KEY, name TEXT, contents TEXT, status TEXT, logging TEXT,
    allocation TEXT, uniform_bytes INTEGER, ssm TEXT
);

INSERT INTO demo_x_ts VALUES
    (0, 'SYSTEM',    'PERMANENT', 'ONLINE',    'LOGGING',   'SYSTEM',  NULL,    'MANUAL'),
    (1, 'SYSAUX',    'PERMANENT', 'ONLINE',    'LOGGING',   'SYSTEM',  NULL,    'AUTO'),
    (2, 'UNDOTBS1',  'UNDO',      'ONLINE',    'LOGGING',   'SYSTEM',  NULL,    'MANUAL'),
    (3, 'TEMP',      'TEMPORARY', 'ONLINE',    'NOLOGGING', 'UNIFORM', 1048576, 'MANUAL'),
    (4, 'USERS',     'PERMANENT', 'ONLINE',    'LOGGING',   'SYSTEM',  NULL,    'AUTO'),
    (5, 'EXAMPLE',   'PERMANENT', 'ONLINE',    'NOLOGGING', 'SYSTEM',  NULL,    'AUTO'),
    (6, 'APP_DATA',  'PERMANENT', 'ONLINE',    'LOGGING',   'SYSTEM',  NULL,    'AUTO'),
    (7, 'APP_INDEX', 'PERMANENT', 'ONLINE',    'LOGGING',   'UNIFORM', 1048576, 'AUTO'),
    (8, 'ARCHIVE',   'PERMANENT', 'READ ONLY', 'LOGGING',   'SYSTEM',  NULL,    'AUTO'),
    (9, 'STAGING',   'PERMANENT', 'OFFLINE',   'NOLOGGING', 'SYSTEM',  NULL,    'AUTO');

INSERT INTO demo_dba_tablespaces (
    tablespace_name, block_size, initial_extent, next_extent, min_extents, max_extents,
    max_size, pct_increase, min_extlen, status, contents, logging, force_logging,
    extent_management, allocation_type, plugged_in, segment_space_management,
    def_tab_compression, retention, bigfile, predicate_evaluation, encrypted, compress_for,
    def_inmemory, shared, def_index_compression, lost_write_protect, chunk_tablespace)
SELECT name, 8192,
       coalesce(uniform_bytes, 65536),
       uniform_bytes,
       1,
       CASE WHEN contents = 'TEMPORARY' THEN NULL ELSE 2147483645 END,
       2147483645,
       CASE WHEN contents = 'TEMPORARY' THEN 0 END,
       coalesce(uniform_bytes, 65536),
       status, contents, logging, 'NO', 'LOCAL', allocation, 'NO', ssm,
       'DISABLED',
       CASE WHEN contents = 'UNDO' THEN 'NOGUARANTEE' ELSE 'NOT APPLY' END,
       'NO', 'HOST', 'NO', NULL,
       'DISABLED', 'SHARED', 'DISABLED', 'OFF', 'N'
  FROM demo_x_ts ORDER BY ts_no;

-- ---------------------------------------------------------------------------------------------
-- Data and temp files
-- ---------------------------------------------------------------------------------------------

-- File numbers follow the order the files were added: the five of the created database, then
-- the application's, the second APP_DATA file last. Created: days before now.
CREATE TEMP TABLE demo_x_file (
    file_id INTEGER PRIMARY KEY, ts_no INTEGER, file_name TEXT, size_mb INTEGER,
    autoextensible TEXT, max_mb INTEGER, increment_blocks INTEGER, created_days REAL,
    creation_change INTEGER
);

INSERT INTO demo_x_file VALUES
    (1,  0, 'system01.dbf',    800,  'YES', NULL, 1280,  812.4,      7),
    (2,  1, 'sysaux01.dbf',    700,  'YES', NULL, 1280,  812.4,   2124),
    (3,  2, 'undotbs01.dbf',   300,  'YES', NULL,  640,  812.4,   9485),
    (4,  4, 'users01.dbf',     100,  'YES', NULL,  160,  812.4,  16032),
    (5,  5, 'example01.dbf',   100,  'YES', NULL,   80,  812.3, 917570),
    (6,  6, 'app_data01.dbf',  2048, 'NO',  0,       0,  640.1, 1158349),
    (7,  7, 'app_index01.dbf', 1024, 'YES', 4096, 12800, 640.1, 1158402),
    (8,  8, 'archive01.dbf',   512,  'NO',  0,       0,  590.7, 2315044),
    (9,  9, 'staging01.dbf',   200,  'NO',  0,       0,  211.5, 6804117),
    (10, 6, 'app_data02.dbf',  1024, 'NO',  0,       0,   97.2, 9121588);

INSERT INTO demo_dba_data_files (
    file_name, file_id, tablespace_name, bytes, blocks, status, relative_fno, autoextensible,
    maxbytes, maxblocks, increment_by, user_bytes, user_blocks, online_status,
    lost_write_protect)
SELECT '/u01/app/oracle/oradata/DEMO/' || f.file_name, f.file_id, t.name,
       f.size_mb * 1048576, f.size_mb * 128, 'AVAILABLE', f.file_id, f.autoextensible,
       -- Autoextension without a limit stops at the largest small file: 4194302 blocks.
       CASE WHEN f.autoextensible = 'NO' THEN 0
            WHEN f.max_mb IS NULL THEN 34359721984 ELSE f.max_mb * 1048576 END,
       CASE WHEN f.autoextensible = 'NO' THEN 0
            WHEN f.max_mb IS NULL THEN 4194302 ELSE f.max_mb * 128 END,
       f.increment_blocks,
       (f.size_mb - 1) * 1048576, (f.size_mb - 1) * 128,
       CASE WHEN t.name = 'SYSTEM' THEN 'SYSTEM'
            WHEN t.status = 'OFFLINE' THEN 'OFFLINE' ELSE 'ONLINE' END,
       'OFF'
  FROM demo_x_file f JOIN demo_x_ts t ON t.ts_no = f.ts_no
 ORDER BY f.file_id;

INSERT INTO "demo_v$datafile" (
    "FILE#", "CREATION_CHANGE#", creation_time, "TS#", "RFILE#", status, enabled,
    "CHECKPOINT_CHANGE#", checkpoint_time, "UNRECOVERABLE_CHANGE#", unrecoverable_time,
    "LAST_CHANGE#", last_time, "OFFLINE_CHANGE#", "ONLINE_CHANGE#", online_time, bytes, blocks,
    create_bytes, block_size, name, plugged_in, block1_offset, aux_name, first_nonlogged_scn,
    first_nonlogged_time, foreign_dbid, "FOREIGN_CREATION_CHANGE#", foreign_creation_time,
    plugged_readonly, "PLUGIN_CHANGE#", "PLUGIN_RESETLOGS_CHANGE#", plugin_resetlogs_time, con_id)
SELECT f.file_id, f.creation_change, julianday('now', 'localtime') - f.created_days, f.ts_no,
       f.file_id,
       CASE WHEN t.name = 'SYSTEM' THEN 'SYSTEM'
            WHEN t.status = 'OFFLINE' THEN 'OFFLINE' ELSE 'ONLINE' END,
       CASE WHEN t.status = 'OFFLINE' THEN 'DISABLED'
            WHEN t.status = 'READ ONLY' THEN 'READ ONLY' ELSE 'READ WRITE' END,
       -- A read-only or offline file keeps the checkpoint of the moment it stopped changing.
       CASE t.status WHEN 'READ ONLY' THEN 4012733 WHEN 'OFFLINE' THEN 9507114
            ELSE coalesce((SELECT "CHECKPOINT_CHANGE#" FROM "demo_v$database"), 9734562) END,
       CASE t.status WHEN 'READ ONLY' THEN julianday('now', 'localtime') - 402.6
            WHEN 'OFFLINE' THEN julianday('now', 'localtime') - 2.3
            ELSE julianday('now', 'localtime') - 0.0208 END,
       0, NULL,
       CASE t.status WHEN 'READ ONLY' THEN 4012733 WHEN 'OFFLINE' THEN 9507114 END,
       CASE t.status WHEN 'READ ONLY' THEN julianday('now', 'localtime') - 402.6
            WHEN 'OFFLINE' THEN julianday('now', 'localtime') - 2.3 END,
       CASE t.status WHEN 'READ ONLY' THEN 4012733 WHEN 'OFFLINE' THEN 9507114 ELSE 0 END,
       0, NULL,
       f.size_mb * 1048576, f.size_mb * 128,
       CASE WHEN f.file_id <= 5 THEN f.size_mb * 1048576 ELSE 104857600 END,
       8192, '/u01/app/oracle/oradata/DEMO/' || f.file_name, 0, 8192, 'NONE', 0, NULL,
       0, 0, NULL, 'NO', 0, 0, NULL, 0
  FROM demo_x_file f JOIN demo_x_ts t ON t.ts_no = f.ts_no
 ORDER BY f.file_id;

INSERT INTO demo_dba_temp_files (
    file_name, file_id, tablespace_name, bytes, blocks, status, relative_fno, autoextensible,
    maxbytes, maxblocks, increment_by, user_bytes, user_blocks, shared, inst_id)
VALUES ('/u01/app/oracle/oradata/DEMO/temp01.dbf', 1, 'TEMP', 536870912, 65536, 'ONLINE', 1,
        'YES', 34359721984, 4194302, 80, 535822336, 65408, 'SHARED', NULL);

INSERT INTO "demo_v$tempfile" (
    "FILE#", "CREATION_CHANGE#", creation_time, "TS#", "RFILE#", status, enabled, bytes, blocks,
    create_bytes, block_size, name, con_id)
VALUES (1, 917458, julianday('now', 'localtime') - 812.3, 3, 1, 'ONLINE', 'READ WRITE',
        536870912, 65536, 20971520, 8192, '/u01/app/oracle/oradata/DEMO/temp01.dbf', 0);

-- The offline tablespace went offline NORMAL: its file needs no recovery, and says so.
INSERT INTO "demo_v$recover_file" ("FILE#", online, online_status, error, "CHANGE#", time, con_id)
VALUES (9, 'OFFLINE', 'OFFLINE', 'OFFLINE NORMAL', 0, NULL, 0);

-- ---------------------------------------------------------------------------------------------
-- Segments, in the physical order of each file; owner NULL marks free space left by a
-- dropped segment. Sizes in megabytes, rounded up to whole extents when laid out.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_seg (
    seq INTEGER PRIMARY KEY, file_id INTEGER, owner TEXT, segment_name TEXT,
    partition_name TEXT, segment_type TEXT, size_mb REAL
);

INSERT INTO demo_x_seg (file_id, owner, segment_name, partition_name, segment_type, size_mb)
VALUES
    -- SYSTEM: the data dictionary. The SYSTEM rollback segment sits at block 128.
    (1, 'SYS', 'SYSTEM', NULL, 'ROLLBACK', 0.375),
    (1, 'SYS', 'C_OBJ#', NULL, 'CLUSTER', 56),
    (1, 'SYS', 'I_OBJ#', NULL, 'INDEX', 0.25),
    (1, 'SYS', 'C_TS#', NULL, 'CLUSTER', 0.0625),
    (1, 'SYS', 'C_FILE#_BLOCK#', NULL, 'CLUSTER', 0.25),
    (1, 'SYS', 'C_USER#', NULL, 'CLUSTER', 0.125),
    (1, 'SYS', 'UNDO$', NULL, 'TABLE', 0.0625),
    (1, 'SYS', 'OBJ$', NULL, 'TABLE', 13),
    (1, 'SYS', 'I_OBJ1', NULL, 'INDEX', 4),
    (1, 'SYS', 'I_OBJ2', NULL, 'INDEX', 6),
    (1, 'SYS', 'IDL_UB1$', NULL, 'TABLE', 232),
    (1, 'SYS', 'IDL_UB2$', NULL, 'TABLE', 32),
    (1, 'SYS', 'IDL_CHAR$', NULL, 'TABLE', 11),
    (1, 'SYS', 'IDL_SB4$', NULL, 'TABLE', 15),
    (1, 'SYS', 'SOURCE$', NULL, 'TABLE', 80),
    (1, 'SYS', 'I_SOURCE1', NULL, 'INDEX', 14),
    (1, NULL, NULL, NULL, NULL, 3),
    (1, 'SYS', 'ARGUMENT$', NULL, 'TABLE', 48),
    (1, 'SYS', 'I_ARGUMENT1', NULL, 'INDEX', 15),
    (1, 'SYS', 'I_ARGUMENT2', NULL, 'INDEX', 9),
    (1, 'SYS', 'DEPENDENCY$', NULL, 'TABLE', 9),
    (1, 'SYS', 'I_DEPENDENCY1', NULL, 'INDEX', 5),
    (1, 'SYS', 'I_DEPENDENCY2', NULL, 'INDEX', 4),
    (1, 'SYS', 'C_TOID_VERSION#', NULL, 'CLUSTER', 26),
    (1, 'SYS', 'VIEW$', NULL, 'TABLE', 8),
    (1, 'SYS', 'OBJAUTH$', NULL, 'TABLE', 3),
    (1, 'SYS', 'C_OBJ#_INTCOL#', NULL, 'CLUSTER', 22),
    (1, 'SYS', 'AUD$', NULL, 'TABLE', 28),
    (1, 'SYS', 'I_AUD1', NULL, 'INDEX', 3),
    (1, 'SYS', 'SEG$', NULL, 'TABLE', 2),
    (1, 'SYS', 'OBJ$_PRIV', NULL, 'TABLE', 1),
    (1, NULL, NULL, NULL, NULL, 1),
    (1, 'SYS', 'JOB$', NULL, 'TABLE', 0.0625),
    (1, 'SYS', 'I_JOB_JOB', NULL, 'INDEX', 0.0625),
    (1, 'SYSTEM', 'LOGMNR_TABCOMPART$', NULL, 'TABLE', 0.0625),
    (1, 'SYSTEM', 'DEF$_AQCALL', NULL, 'TABLE', 0.0625),
    (1, 'SYSTEM', 'REPCAT$_REPPROP', NULL, 'TABLE', 0.0625),
    (1, 'SYSTEM', 'PRODUCT_PRIVS', NULL, 'TABLE', 0.0625),
    (1, 'SYS', 'WRI$_ADV_OBJECTS', NULL, 'TABLE', 2),
    (1, 'SYS', 'WRI$_OPTSTAT_IND_HISTORY', NULL, 'TABLE', 80),
    -- SYSAUX: the workload repository, optimizer statistics history, XML DB.
    (2, 'SYS', 'WRH$_ACTIVE_SESSION_HISTORY', 'WRH$_ACTIVE_1234567890_1201', 'TABLE PARTITION',
     72),
    (2, 'SYS', 'WRH$_ACTIVE_SESSION_HISTORY', 'WRH$_ACTIVE_1234567890_1226', 'TABLE PARTITION',
     48),
    (2, 'SYS', 'WRH$_ACTIVE_SESSION_HISTORY_PK', 'WRH$_ACTIVE_1234567890_1201',
     'INDEX PARTITION', 14),
    (2, 'SYS', 'WRH$_SQLSTAT', 'WRH$_SQLSTA_1234567890_1201', 'TABLE PARTITION', 38),
    (2, 'SYS', 'WRH$_SYSSTAT', 'WRH$_SYSSTA_1234567890_1201', 'TABLE PARTITION', 22),
    (2, 'SYS', 'WRH$_SYSSTAT_PK', 'WRH$_SYSSTA_1234567890_1201', 'INDEX PARTITION', 9),
    (2, 'SYS', 'WRH$_LATCH', 'WRH$_LATCH_1234567890_1201', 'TABLE PARTITION', 18),
    (2, 'SYS', 'WRH$_SEG_STAT', 'WRH$_SEG_ST_1234567890_1201', 'TABLE PARTITION', 6),
    (2, NULL, NULL, NULL, NULL, 8),
    (2, 'SYS', 'WRI$_OPTSTAT_HISTGRM_HISTORY', NULL, 'TABLE', 96),
    (2, 'SYS', 'I_WRI$_OPTSTAT_H_OBJ#_ICOL#_ST', NULL, 'INDEX', 48),
    (2, 'SYS', 'WRI$_OPTSTAT_HISTHEAD_HISTORY', NULL, 'TABLE', 40),
    (2, 'SYS', 'I_WRI$_OPTSTAT_HH_OBJ_ICOL_ST', NULL, 'INDEX', 24),
    (2, 'SYS', 'WRI$_OPTSTAT_TAB_HISTORY', NULL, 'TABLE', 4),
    (2, 'SYS', 'WRI$_ADV_FINDINGS', NULL, 'TABLE', 2),
    (2, 'SYS', 'WRI$_ADV_TASKS', NULL, 'TABLE', 1),
    (2, 'SYS', 'WRI$_ALERT_HISTORY', NULL, 'TABLE', 1),
    (2, 'SYS', 'WRI$_ALERT_OUTSTANDING', NULL, 'TABLE', 0.0625),
    (2, 'XDB', 'XDB$RESOURCE', NULL, 'TABLE', 12),
    (2, 'XDB', 'SYS_LOB0000012345C00027$$', NULL, 'LOBSEGMENT', 64),
    (2, 'XDB', 'SYS_IL0000012345C00027$$', NULL, 'LOBINDEX', 0.0625),
    (2, 'SYS', 'WRH$_SQL_PLAN', NULL, 'TABLE', 56),
    (2, 'SYS', 'WRH$_SQLTEXT', NULL, 'TABLE', 24),
    (2, 'SYS', 'SYS_LOB0000008802C00004$$', NULL, 'LOBSEGMENT', 32),
    (2, 'SYS', 'SYS_IL0000008802C00004$$', NULL, 'LOBINDEX', 0.0625),
    -- UNDOTBS1: ten online automatic undo segments and three that are offline.
    (3, 'SYS', '_SYSSMU1_3724004606$', NULL, 'TYPE2 UNDO', 4),
    (3, 'SYS', '_SYSSMU2_2996391332$', NULL, 'TYPE2 UNDO', 3),
    (3, 'SYS', '_SYSSMU3_1723003836$', NULL, 'TYPE2 UNDO', 18),
    (3, 'SYS', '_SYSSMU4_1254879796$', NULL, 'TYPE2 UNDO', 2),
    (3, 'SYS', '_SYSSMU5_898567397$', NULL, 'TYPE2 UNDO', 9),
    (3, 'SYS', '_SYSSMU6_1263032392$', NULL, 'TYPE2 UNDO', 2),
    (3, 'SYS', '_SYSSMU7_2070203016$', NULL, 'TYPE2 UNDO', 12),
    (3, 'SYS', '_SYSSMU8_517538920$', NULL, 'TYPE2 UNDO', 3),
    (3, 'SYS', '_SYSSMU9_1650507775$', NULL, 'TYPE2 UNDO', 26),
    (3, 'SYS', '_SYSSMU10_1197734989$', NULL, 'TYPE2 UNDO', 4),
    (3, 'SYS', '_SYSSMU11_3062475119$', NULL, 'TYPE2 UNDO', 1),
    (3, 'SYS', '_SYSSMU12_1857036497$', NULL, 'TYPE2 UNDO', 1),
    (3, 'SYS', '_SYSSMU13_2214658304$', NULL, 'TYPE2 UNDO', 1),
    -- USERS: the classic demonstration schema.
    (4, 'SCOTT', 'DEPT', NULL, 'TABLE', 0.0625),
    (4, 'SCOTT', 'PK_DEPT', NULL, 'INDEX', 0.0625),
    (4, 'SCOTT', 'EMP', NULL, 'TABLE', 0.0625),
    (4, 'SCOTT', 'PK_EMP', NULL, 'INDEX', 0.0625),
    (4, 'SCOTT', 'SALGRADE', NULL, 'TABLE', 0.0625),
    (4, NULL, NULL, NULL, NULL, 0.0625),
    (4, 'SCOTT', 'BONUS', NULL, 'TABLE', 0.0625),
    (4, 'SYSTEM', 'QUV_SPACE_HISTORY', NULL, 'TABLE', 3),
    -- EXAMPLE: the human resources sample schema.
    (5, 'HR', 'REGIONS', NULL, 'TABLE', 0.0625),
    (5, 'HR', 'REG_ID_PK', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'COUNTRY_C_ID_PK', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'LOCATIONS', NULL, 'TABLE', 0.0625),
    (5, 'HR', 'LOC_ID_PK', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'DEPARTMENTS', NULL, 'TABLE', 0.0625),
    (5, 'HR', 'DEPT_ID_PK', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'JOBS', NULL, 'TABLE', 0.0625),
    (5, 'HR', 'JOB_ID_PK', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'EMPLOYEES', NULL, 'TABLE', 0.0625),
    (5, 'HR', 'EMP_EMAIL_UK', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'EMP_EMP_ID_PK', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'EMP_DEPARTMENT_IX', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'EMP_NAME_IX', NULL, 'INDEX', 0.0625),
    (5, 'HR', 'JOB_HISTORY', NULL, 'TABLE', 2),
    (5, 'HR', 'JHIST_EMP_ID_ST_DATE_PK', NULL, 'INDEX', 1),
    (5, 'HR', 'JHIST_EMPLOYEE_IX', NULL, 'INDEX', 1),
    -- APP_DATA: the application's tables, nearly full.
    (6, 'SCOTT', 'SALES', 'SALES_2022', 'TABLE PARTITION', 380),
    (6, 'SCOTT', 'SALES', 'SALES_2023', 'TABLE PARTITION', 420),
    (6, 'SCOTT', 'SALES', 'SALES_2024', 'TABLE PARTITION', 460),
    (6, NULL, NULL, NULL, NULL, 16),
    (6, 'HR', 'EMP_AUDIT_LOG', NULL, 'TABLE', 560),
    (6, 'HR', 'DOCUMENTS', NULL, 'TABLE', 24),
    (6, 'HR', 'SYS_LOB0000090214C00004$$', NULL, 'LOBSEGMENT', 160),
    (6, 'HR', 'SYS_IL0000090214C00004$$', NULL, 'LOBINDEX', 0.0625),
    (10, 'SCOTT', 'SALES', 'SALES_2025', 'TABLE PARTITION', 448),
    (10, 'SCOTT', 'SALES_ITEMS', NULL, 'TABLE', 512),
    (10, NULL, NULL, NULL, NULL, 8),
    (10, 'SCOTT', 'CUSTOMERS', NULL, 'TABLE', 40),
    -- APP_INDEX: uniform 1M extents.
    (7, 'SCOTT', 'SALES_PK', NULL, 'INDEX', 180),
    (7, 'SCOTT', 'SALES_CUST_IX', NULL, 'INDEX', 150),
    (7, 'SCOTT', 'SALES_ITEMS_PK', NULL, 'INDEX', 140),
    (7, NULL, NULL, NULL, NULL, 12),
    (7, 'SCOTT', 'CUSTOMERS_PK', NULL, 'INDEX', 9),
    (7, 'HR', 'EMP_AUDIT_LOG_IX', NULL, 'INDEX', 140),
    -- ARCHIVE: closed years, read only.
    (8, 'SCOTT', 'SALES_ARCHIVE_2019', NULL, 'TABLE', 150),
    (8, 'SCOTT', 'SALES_ARCHIVE_2020', NULL, 'TABLE', 170),
    (8, 'SCOTT', 'SALES_ARCHIVE_2021', NULL, 'TABLE', 160),
    -- STAGING: load tables, offline while the loader is rebuilt.
    (9, 'SCOTT', 'SALES_STAGE', NULL, 'TABLE', 96),
    (9, 'HR', 'EMP_LOAD_STAGE', NULL, 'TABLE', 24);

-- Extents: autoallocate gives 16 of 64K, then 1M up to the 79th, then 8M, then 64M;
-- a uniform tablespace gives extents of its one size. A hole is one free range.
CREATE TEMP TABLE demo_x_ext (
    seq INTEGER, extent_id INTEGER, file_id INTEGER, block_id INTEGER, blocks INTEGER
);

INSERT INTO demo_x_ext (seq, extent_id, file_id, block_id, blocks)
WITH RECURSIVE
step (extent_id, blocks, before) AS (
    SELECT 0, 8, 0
    UNION ALL
    SELECT extent_id + 1,
           CASE WHEN extent_id + 1 < 16 THEN 8 WHEN extent_id + 1 < 79 THEN 128
                WHEN extent_id + 1 < 199 THEN 1024 ELSE 8192 END,
           before + blocks
      FROM step WHERE extent_id < 400
),
seg AS (
    SELECT s.seq, s.file_id, s.owner, CAST(round(s.size_mb * 128) AS INTEGER) AS want,
           t.uniform_bytes / 8192 AS uniform_blocks
      FROM demo_x_seg s
      JOIN demo_x_file f ON f.file_id = s.file_id
      JOIN demo_x_ts t ON t.ts_no = f.ts_no
),
ext AS (
    SELECT s.seq, st.extent_id, s.file_id,
           CASE WHEN s.owner IS NULL THEN s.want ELSE coalesce(s.uniform_blocks, st.blocks) END
               AS blocks
      FROM seg s
      JOIN step st
        ON CASE WHEN s.owner IS NULL THEN st.extent_id = 0
                WHEN s.uniform_blocks IS NOT NULL THEN st.extent_id * s.uniform_blocks < s.want
                ELSE st.before < s.want END
)
SELECT seq, extent_id, file_id,
       128 + sum(blocks) OVER (PARTITION BY file_id ORDER BY seq, extent_id) - blocks, blocks
  FROM ext;

INSERT INTO demo_dba_extents (
    owner, segment_name, partition_name, segment_type, tablespace_name, extent_id, file_id,
    block_id, bytes, blocks, relative_fno)
SELECT s.owner, s.segment_name, s.partition_name, s.segment_type, t.name, e.extent_id,
       e.file_id, e.block_id, e.blocks * 8192, e.blocks, e.file_id
  FROM demo_x_ext e
  JOIN demo_x_seg s ON s.seq = e.seq
  JOIN demo_x_file f ON f.file_id = e.file_id
  JOIN demo_x_ts t ON t.ts_no = f.ts_no
 WHERE s.owner IS NOT NULL
 ORDER BY e.file_id, e.block_id;

INSERT INTO demo_dba_segments (
    owner, segment_name, partition_name, segment_type, segment_subtype, tablespace_name,
    header_file, header_block, bytes, blocks, extents, initial_extent, next_extent,
    min_extents, max_extents, max_size, retention, minretention, pct_increase, freelists,
    freelist_groups, relative_fno, buffer_pool, flash_cache, cell_flash_cache, inmemory)
SELECT s.owner, s.segment_name, s.partition_name, s.segment_type,
       CASE WHEN s.segment_type IN ('ROLLBACK', 'TYPE2 UNDO') THEN NULL
            WHEN t.ssm = 'AUTO' THEN 'ASSM' ELSE 'MSSM' END,
       t.name, s.file_id,
       -- Automatic space management keeps two bitmap blocks before the segment header.
       min(e.block_id) + CASE WHEN t.ssm = 'AUTO' AND s.segment_type NOT IN
                                   ('ROLLBACK', 'TYPE2 UNDO') THEN 2 ELSE 0 END,
       sum(e.blocks) * 8192, sum(e.blocks), count(*),
       CASE WHEN s.segment_type = 'ROLLBACK' THEN 114688
            WHEN s.segment_type = 'TYPE2 UNDO' THEN 131072
            ELSE coalesce(t.uniform_bytes, 65536) END,
       CASE WHEN s.segment_type = 'ROLLBACK' THEN 57344
            WHEN s.segment_type = 'TYPE2 UNDO' THEN 65536
            ELSE coalesce(t.uniform_bytes, 1048576) END,
       CASE WHEN s.segment_type = 'TYPE2 UNDO' THEN 2 ELSE 1 END,
       CASE WHEN s.segment_type IN ('ROLLBACK', 'TYPE2 UNDO') THEN 32765 ELSE 2147483645 END,
       2147483645, NULL, NULL,
       CASE WHEN t.ssm = 'AUTO' THEN NULL ELSE 0 END,
       CASE WHEN t.ssm = 'AUTO' THEN NULL ELSE 1 END,
       CASE WHEN t.ssm = 'AUTO' THEN NULL ELSE 1 END,
       s.file_id, 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DISABLED'
  FROM demo_x_seg s
  JOIN demo_x_ext e ON e.seq = s.seq
  JOIN demo_x_file f ON f.file_id = s.file_id
  JOIN demo_x_ts t ON t.ts_no = f.ts_no
 WHERE s.owner IS NOT NULL
 GROUP BY s.seq
 ORDER BY s.seq;

-- Free space: the holes, then what is left at the end of each file.
INSERT INTO demo_dba_free_space (tablespace_name, file_id, block_id, bytes, blocks, relative_fno)
SELECT tablespace_name, file_id, block_id, blocks * 8192, blocks, file_id FROM (
    SELECT t.name AS tablespace_name, e.file_id, e.block_id, e.blocks
      FROM demo_x_ext e
      JOIN demo_x_seg s ON s.seq = e.seq
      JOIN demo_x_file f ON f.file_id = e.file_id
      JOIN demo_x_ts t ON t.ts_no = f.ts_no
     WHERE s.owner IS NULL
    UNION ALL
    SELECT t.name, f.file_id, 128 + coalesce(u.used, 0),
           f.size_mb * 128 - 128 - coalesce(u.used, 0)
      FROM demo_x_file f
      JOIN demo_x_ts t ON t.ts_no = f.ts_no
      LEFT JOIN (SELECT file_id, sum(blocks) AS used FROM demo_x_ext GROUP BY file_id) u
        ON u.file_id = f.file_id
     WHERE f.size_mb * 128 - 128 - coalesce(u.used, 0) > 0)
 ORDER BY file_id, block_id;

-- ---------------------------------------------------------------------------------------------
-- Undo: rollback segments, their statistics and extents
-- ---------------------------------------------------------------------------------------------

-- USN of each undo segment; the first ten are online. Active transactions (see the sessions
-- script) use segments 3, 5, 7 and 9.
CREATE TEMP TABLE demo_x_undo (usn INTEGER PRIMARY KEY, segment_name TEXT, online INTEGER,
                               xacts INTEGER);
INSERT INTO demo_x_undo VALUES
    (0, 'SYSTEM', 1, 0),
    (1, '_SYSSMU1_3724004606$', 1, 0), (2, '_SYSSMU2_2996391332$', 1, 0),
    (3, '_SYSSMU3_1723003836$', 1, 1), (4, '_SYSSMU4_1254879796$', 1, 0),
    (5, '_SYSSMU5_898567397$', 1, 1),  (6, '_SYSSMU6_1263032392$', 1, 0),
    (7, '_SYSSMU7_2070203016$', 1, 1), (8, '_SYSSMU8_517538920$', 1, 0),
    (9, '_SYSSMU9_1650507775$', 1, 1), (10, '_SYSSMU10_1197734989$', 1, 0),
    (11, '_SYSSMU11_3062475119$', 0, 0), (12, '_SYSSMU12_1857036497$', 0, 0),
    (13, '_SYSSMU13_2214658304$', 0, 0);

INSERT INTO demo_dba_rollback_segs (
    segment_name, owner, tablespace_name, segment_id, file_id, block_id, initial_extent,
    next_extent, min_extents, max_extents, pct_increase, status, instance_num, relative_fno)
SELECT u.segment_name, CASE WHEN u.usn = 0 THEN 'SYS' ELSE 'PUBLIC' END, g.tablespace_name,
       u.usn, g.header_file, g.header_block, g.initial_extent, g.next_extent, g.min_extents,
       g.max_extents, NULL, CASE WHEN u.online = 1 THEN 'ONLINE' ELSE 'OFFLINE' END, NULL,
       g.relative_fno
  FROM demo_x_undo u
  JOIN demo_dba_segments g ON g.owner = 'SYS' AND g.segment_name = u.segment_name
 ORDER BY u.usn;

INSERT INTO "demo_v$rollname" (usn, name, con_id)
SELECT usn, segment_name, 0 FROM demo_x_undo WHERE online = 1 ORDER BY usn;

-- The size counts every block but the segment header. Counters grow with the segment.
INSERT INTO "demo_v$rollstat" (
    usn, latch, extents, rssize, writes, xacts, gets, waits, optsize, hwmsize, shrinks, wraps,
    extends, aveshrink, aveactive, status, curext, curblk, con_id)
SELECT u.usn, u.usn % 8, g.extents, g.bytes - 8192,
       g.bytes * 7 + u.usn * 40961, u.xacts, g.blocks * 23 + u.usn * 311, u.usn % 3, NULL,
       g.bytes - 8192 + CASE WHEN u.usn % 4 = 1 THEN 1048576 ELSE 0 END,
       u.usn % 4 / 3, g.extents * 3 + u.usn, g.extents / 2, 0,
       CASE WHEN u.xacts > 0 THEN 524288 + u.usn * 8192 ELSE 0 END,
       'ONLINE', g.extents - 1, (u.usn * 7) % 8, 0
  FROM demo_x_undo u
  JOIN demo_dba_segments g ON g.owner = 'SYS' AND g.segment_name = u.segment_name
 WHERE u.online = 1
 ORDER BY u.usn;

-- The newest extent of a segment with a transaction is ACTIVE; extents committed within the
-- retention (900 s) are UNEXPIRED; the rest EXPIRED. Offline segments hold only expired undo.
INSERT INTO demo_dba_undo_extents (
    owner, segment_name, tablespace_name, extent_id, file_id, block_id, bytes, blocks,
    relative_fno, commit_jtime, commit_wtime, status)
SELECT 'SYS', x.segment_name, x.tablespace_name, x.extent_id, x.file_id, x.block_id, x.bytes,
       x.blocks, x.relative_fno,
       CASE WHEN x.state <> 'ACTIVE' THEN CAST(strftime('%s', 'now') AS INTEGER) - x.age END,
       CASE WHEN x.state <> 'ACTIVE'
            THEN strftime('%m/%d/%Y %H:%M:%S', 'now', 'localtime', '-' || x.age || ' seconds')
       END,
       x.state
  FROM (SELECT e.*, u.usn,
               CASE WHEN u.xacts > 0 AND e.extent_id = g.extents - 1 THEN 'ACTIVE'
                    WHEN u.online = 1 AND e.extent_id >= g.extents - 3 THEN 'UNEXPIRED'
                    ELSE 'EXPIRED' END AS state,
               CASE WHEN u.online = 1 AND e.extent_id >= g.extents - 3
                    THEN 120 + (g.extents - e.extent_id) * 190 + u.usn * 17
                    ELSE 1800 + (g.extents - e.extent_id) * 420 + u.usn * 97 END AS age
          FROM demo_dba_extents e
          JOIN demo_x_undo u ON u.segment_name = e.segment_name
          JOIN demo_dba_segments g ON g.owner = e.owner AND g.segment_name = e.segment_name
         WHERE e.owner = 'SYS' AND e.segment_type = 'TYPE2 UNDO') x
 ORDER BY x.usn, x.extent_id;

-- A day of undo statistics in ten-minute intervals, newest first; busy during working hours.
INSERT INTO "demo_v$undostat" (
    begin_time, end_time, undotsn, undoblks, txncount, maxquerylen, maxqueryid, maxconcurrency,
    unxpstealcnt, unxpblkrelcnt, unxpblkreucnt, expstealcnt, expblkrelcnt, expblkreucnt,
    ssolderrcnt, nospaceerrcnt, activeblks, unexpiredblks, expiredblks, tuned_undoretention,
    con_id)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 143),
slot AS (
    SELECT i, julianday('now', 'localtime') - i / 144.0 AS end_time,
           CAST(strftime('%H', 'now', 'localtime', '-' || (i * 10) || ' minutes') AS INTEGER)
               AS hour
      FROM n
),
load AS (
    SELECT i, end_time,
           CASE WHEN hour BETWEEN 9 AND 18 THEN 6 WHEN hour BETWEEN 1 AND 3 THEN 4 ELSE 1 END
               * (3 + (i * 37) % 11) AS weight
      FROM slot
)
SELECT end_time - 1 / 144.0, end_time, 2,
       weight * 41 + (i * 13) % 29, weight * 23 + (i * 7) % 17,
       CASE WHEN i % 19 = 4 THEN 2140 ELSE 60 + (i * 53) % 900 END,
       CASE WHEN i % 19 = 4 THEN '0pgmd8jthg9hz'
            WHEN weight > 20 THEN '79z9fuy0puhtj' ELSE '16ddb74czy1pa' END,
       1 + weight / 6, 0, 0, 0, 0, 0, 0, 0, 0,
       160 + weight * 8, 3400 + weight * 95, 25000 - weight * 95,
       CASE WHEN i % 19 = 4 THEN 2860 ELSE 900 + (i * 53) % 900 END, 0
  FROM load ORDER BY i;

-- ---------------------------------------------------------------------------------------------
-- Tablespace usage in blocks, measured against the largest size autoextension allows.
-- Undo counts its active and unexpired extents; temporary space what sorts now hold.
-- ---------------------------------------------------------------------------------------------

INSERT INTO demo_dba_tablespace_usage_metrics (tablespace_name, used_space, tablespace_size,
                                               used_percent)
SELECT name, used, size, used * 100.0 / size FROM (
    SELECT t.ts_no, t.name,
           CASE t.contents
               WHEN 'UNDO' THEN (SELECT sum(blocks) FROM demo_dba_undo_extents
                                  WHERE status IN ('ACTIVE', 'UNEXPIRED'))
               WHEN 'TEMPORARY' THEN 1536
               ELSE (SELECT sum(blocks) FROM demo_dba_extents x
                      WHERE x.tablespace_name = t.name) END AS used,
           CASE t.contents
               WHEN 'TEMPORARY' THEN (SELECT sum(maxblocks) FROM demo_dba_temp_files d
                                       WHERE d.tablespace_name = t.name)
               ELSE (SELECT sum(CASE WHEN autoextensible = 'YES' THEN maxblocks ELSE blocks END)
                       FROM demo_dba_data_files d WHERE d.tablespace_name = t.name) END AS size
      FROM demo_x_ts t)
 ORDER BY name;

-- ---------------------------------------------------------------------------------------------
-- Every table, index, cluster and LOB that owns a segment is an object. Objects the security
-- script already made keep their numbers; the others are numbered from 90001.
-- ---------------------------------------------------------------------------------------------

INSERT INTO demo_dba_objects (
    owner, object_name, subobject_name, object_id, data_object_id, object_type, created,
    last_ddl_time, timestamp, status, temporary, generated, secondary, namespace, edition_name,
    sharing, editionable, oracle_maintained, application, default_collation, duplicated,
    sharded)
SELECT o.owner, o.object_name, o.subobject_name,
       (SELECT max(90000, coalesce(max(object_id), 0)) FROM demo_dba_objects) + o.n,
       CASE WHEN o.object_type IN ('TABLE', 'INDEX') AND o.partitioned = 1 THEN NULL
            ELSE (SELECT max(90000, coalesce(max(object_id), 0)) FROM demo_dba_objects) + o.n
       END,
       o.object_type, o.created, o.created + 0.25,
       strftime('%Y-%m-%d:%H:%M:%S', o.created + 0.25), 'VALID', 'N',
       CASE WHEN o.object_name LIKE 'SYS\_%' ESCAPE '\' THEN 'Y' ELSE 'N' END, 'N',
       CASE WHEN o.object_type LIKE 'INDEX%' THEN 4 WHEN o.object_type = 'LOB' THEN 8 ELSE 1 END,
       NULL, 'NONE', NULL,
       CASE WHEN o.owner IN ('SCOTT', 'HR') THEN 'N' ELSE 'Y' END, 'N',
       CASE WHEN o.object_type LIKE 'TABLE%' THEN 'USING_NLS_COMP' END, 'N', 'N'
  FROM (SELECT x.*, row_number() OVER (ORDER BY x.created, x.owner, x.object_name,
                                       x.subobject_name IS NOT NULL, x.subobject_name) AS n
          FROM (SELECT DISTINCT owner, segment_name AS object_name, NULL AS subobject_name,
                       CASE segment_type WHEN 'TABLE PARTITION' THEN 'TABLE'
                            WHEN 'INDEX PARTITION' THEN 'INDEX'
                            WHEN 'LOBSEGMENT' THEN 'LOB' WHEN 'LOBINDEX' THEN 'INDEX'
                            ELSE segment_type END AS object_type,
                       CASE WHEN segment_type LIKE '% PARTITION' THEN 1 ELSE 0 END AS partitioned,
                       julianday('now', 'localtime')
                           - CASE WHEN owner IN ('SCOTT', 'HR') THEN 640 ELSE 812 END AS created
                  FROM demo_dba_segments
                 WHERE segment_type NOT IN ('ROLLBACK', 'TYPE2 UNDO')
                UNION ALL
                SELECT owner, segment_name, partition_name, segment_type, 0,
                       julianday('now', 'localtime')
                           - CASE WHEN owner IN ('SCOTT', 'HR') THEN 400 ELSE 40 END
                  FROM demo_dba_segments
                 WHERE segment_type LIKE '% PARTITION') x
         WHERE NOT EXISTS (SELECT 1 FROM demo_dba_objects d
                            WHERE d.owner = x.owner AND d.object_name = x.object_name
                              AND coalesce(d.subobject_name, '') = coalesce(x.subobject_name, '')
                              AND d.object_type = x.object_type)) o
 ORDER BY o.n;

DROP TABLE demo_x_undo;
DROP TABLE demo_x_ext;
DROP TABLE demo_x_seg;
DROP TABLE demo_x_file;
DROP TABLE demo_x_ts;
