-- Sessions of the demo instance: the background processes and a working day's user sessions,
-- with their processes, waits, I/O, statistics, locks, transactions, open cursors and the SQL
-- they run. SIDs 1..99 are the seed's; the engine gives live connections SIDs from 100.
--
-- A blocking chain of three levels waits on row locks of SCOTT's tables:
--   SID 41 (idle in an open transaction) blocks SID 47 and SID 58; SID 47 blocks SID 53.
-- The sessions, the locks (v$lock REQUEST and BLOCK), BLOCKING_SESSION, LOCKWAIT and the
-- waits (enq: TX - row lock contention, P2/P3 naming the holder's transaction) all agree.
--
-- Addresses are 16 hex digits with a letter in the first ten, each kind in its own range:
-- processes 00000000A3.., locks 00000000A4.., transactions 00000000A5.., sessions
-- 00000000A7.., SQL parent cursors 00000000B8.., child cursors 00000000B9...

CREATE TEMP TABLE demo_x_env AS
SELECT coalesce((SELECT host_name FROM "demo_v$instance"), 'dbsrv01') AS host,
       coalesce((SELECT lower(instance_name) FROM "demo_v$instance"), 'demo') AS instance,
       coalesce((SELECT startup_time FROM "demo_v$instance"),
                julianday('now', 'localtime') - 1.37) AS startup,
       coalesce((SELECT value FROM "demo_v$parameter" WHERE name = 'service_names'), 'DEMO')
           AS service,
       coalesce((SELECT current_scn FROM "demo_v$database"), 9735120) AS scn,
       julianday('now', 'localtime') AS now;

-- ---------------------------------------------------------------------------------------------
-- Wait events the sessions show
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_event (
    event TEXT PRIMARY KEY, event_no INTEGER, event_id INTEGER, wait_class TEXT,
    p1text TEXT, p2text TEXT, p3text TEXT
);

INSERT INTO demo_x_event VALUES
    ('pmon timer', 86, 3539487424, 'Idle', 'duration', NULL, NULL),
    ('rdbms ipc message', 6, 866018717, 'Idle', 'timeout', NULL, NULL),
    ('VKTM Logical Idle Wait', 9, 1200032290, 'Idle', NULL, NULL, NULL),
    ('DIAG idle wait', 8, 1353983566, 'Idle', 'component', 'where', 'wait time'),
    ('smon timer', 88, 2210584848, 'Idle', 'sleep time', 'failed', NULL),
    ('wait for unread message on broadcast channel', 301, 1976934651, 'Idle',
     'channel context', 'channel handle', NULL),
    ('Streams AQ: qmn coordinator idle wait', 432, 2863601002, 'Idle', NULL, NULL, NULL),
    ('Streams AQ: qmn slave idle wait', 433, 1541714466, 'Idle', NULL, NULL, NULL),
    ('Streams AQ: waiting for time management or cleanup tasks', 431, 1066952541, 'Idle',
     NULL, NULL, NULL),
    ('Space Manager: slave idle wait', 102, 1452455426, 'Idle', 'Slave ID', NULL, NULL),
    ('SQL*Net message from client', 350, 1421975091, 'Idle', 'driver id', '#bytes', NULL),
    ('SQL*Net message to client', 348, 2067390145, 'Network', 'driver id', '#bytes', NULL),
    ('db file sequential read', 146, 2652584166, 'User I/O', 'file#', 'block#', 'blocks'),
    ('db file scattered read', 147, 506183215, 'User I/O', 'file#', 'block#', 'blocks'),
    ('direct path read', 156, 3926164927, 'User I/O', 'file number', 'first dba', 'block cnt'),
    ('Disk file operations I/O', 117, 166678035, 'User I/O', 'FileOperation', 'fileno',
     'filetype'),
    ('enq: TX - row lock contention', 235, 310662678, 'Application', 'name|mode',
     'usn<<16 | slot', 'sequence'),
    ('log file sync', 144, 1328744198, 'Commit', 'buffer#', 'sync scn', NULL),
    ('latch: shared pool', 282, 2696347763, 'Concurrency', 'address', 'number', 'tries'),
    ('log file parallel write', 142, 3999721902, 'System I/O', 'files', 'blocks', 'requests'),
    ('db file parallel write', 150, 1586778097, 'System I/O', 'requests', 'interrupt',
     'timeout'),
    ('control file parallel write', 139, 4078387448, 'System I/O', 'files', 'block#',
     'requests'),
    ('control file sequential read', 138, 3213517201, 'System I/O', 'file#', 'block#',
     'blocks');

CREATE TEMP TABLE demo_x_wait_class (wait_class TEXT PRIMARY KEY, class_no INTEGER,
                                     class_id INTEGER);
INSERT INTO demo_x_wait_class VALUES
    ('Other', 0, 1893977003), ('Application', 1, 4217450380), ('Configuration', 2, 3290255840),
    ('Administrative', 3, 4166625743), ('Concurrency', 4, 3875070507),
    ('Commit', 5, 3386400367), ('Idle', 6, 2723168908), ('Network', 7, 2000153315),
    ('User I/O', 8, 1740759767), ('System I/O', 9, 4108307767);

-- ---------------------------------------------------------------------------------------------
-- The sessions. logon_min and last_call_et count back from now; work is how busy a session
-- has been (it scales its I/O, statistics and waits). wait_time follows Oracle: 0 waiting
-- now, -1 last wait shorter than 10 ms, above 0 the last wait in hundredths of a second.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_sess (
    sid INTEGER PRIMARY KEY, serial INTEGER, pid INTEGER, spid TEXT, pname TEXT,
    username TEXT, status TEXT, osuser TEXT, machine TEXT, terminal TEXT, program TEXT,
    module TEXT, action TEXT, client_id TEXT, logon_min REAL, last_call_et INTEGER,
    sql_id TEXT, prev_sql_id TEXT, command INTEGER, event TEXT, p1 INTEGER, p2 INTEGER,
    p3 INTEGER, wait_time INTEGER, seconds_in_wait INTEGER, blocker INTEGER, work INTEGER,
    audsid INTEGER
);

-- Background processes: one session each, started with the instance.
INSERT INTO demo_x_sess (sid, serial, pid, spid, pname, status, event, p1, p2, p3, wait_time,
                         seconds_in_wait, work)
VALUES
    (1,  1, 2,  '4101', 'PMON', 'ACTIVE', 'pmon timer', 300, 0, 0, 0, 2, 3),
    (2,  1, 3,  '4103', 'PSP0', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 1, 1),
    (3,  1, 4,  '4105', 'VKTM', 'ACTIVE', 'VKTM Logical Idle Wait', 0, 0, 0, 0, 118, 1),
    (4,  1, 5,  '4109', 'GEN0', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 0, 1),
    (5,  1, 6,  '4111', 'DIAG', 'ACTIVE', 'DIAG idle wait', 5, 3, 1000, 0, 0, 1),
    (6,  1, 7,  '4113', 'DBRM', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 1, 1),
    (7,  1, 8,  '4115', 'DIA0', 'ACTIVE', 'DIAG idle wait', 3, 1, 500, 0, 0, 1),
    (8,  1, 9,  '4117', 'MMAN', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 0, 1),
    (9,  1, 10, '4119', 'DBW0', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 1, 40),
    (10, 1, 11, '4121', 'LGWR', 'ACTIVE', 'rdbms ipc message', 46, 0, 0, 0, 0, 30),
    (11, 1, 12, '4123', 'CKPT', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 2, 8),
    (12, 1, 13, '4125', 'SMON', 'ACTIVE', 'smon timer', 300, 0, 0, 0, 154, 6),
    (13, 1, 14, '4127', 'RECO', 'ACTIVE', 'wait for unread message on broadcast channel',
     1879467296, 1879418848, 0, 0, 0, 1),
    (14, 1, 15, '4129', 'MMON', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 1, 20),
    (15, 1, 16, '4131', 'MMNL', 'ACTIVE', 'rdbms ipc message', 100, 0, 0, 0, 0, 4),
    (16, 1, 17, '4151', 'CJQ0', 'ACTIVE', 'rdbms ipc message', 500, 0, 0, 0, 3, 3),
    (17, 1, 18, '4163', 'QMNC', 'ACTIVE', 'Streams AQ: qmn coordinator idle wait', 0, 0, 0,
     0, 22, 1),
    (18, 1, 19, '4167', 'SMCO', 'ACTIVE', 'rdbms ipc message', 300, 0, 0, 0, 0, 2),
    (19, 1, 20, '4175', 'Q000', 'ACTIVE', 'Streams AQ: qmn slave idle wait', 0, 0, 0, 0, 7, 1),
    (20, 1, 21, '4177', 'Q001', 'ACTIVE',
     'Streams AQ: waiting for time management or cleanup tasks', 0, 0, 0, 0, 2810, 1),
    (21, 1, 22, '4189', 'W000', 'ACTIVE', 'Space Manager: slave idle wait', 0, 0, 0, 0, 1, 1);

-- User sessions. SID 24 is the job queue slave running job 143; SIDs 41, 47, 53, 58 form
-- the blocking chain; SID 72 left a transaction open two hours ago; SID 55 was killed and
-- SID 56 sniped for idling.
INSERT INTO demo_x_sess (sid, serial, pid, spid, pname, username, status, osuser, machine,
                         terminal, program, module, action, client_id, logon_min,
                         last_call_et, sql_id, prev_sql_id, command, event, p1, p2, p3,
                         wait_time, seconds_in_wait, blocker, work, audsid)
VALUES
    (24, 2841, 25, '28711', 'J000', 'HR', 'ACTIVE', 'oracle', NULL, 'UNKNOWN', NULL,
     NULL, NULL, NULL, 7, 412, '14svkn1adnvxd', '3uw4tw841tfw7', 3,
     'db file scattered read', 5, 1283, 16, 0, 0, NULL, 35, 4219114),
    (28, 113, 26, '5220', NULL, 'DBSNMP', 'INACTIVE', 'oracle', 'mon01', 'UNKNOWN',
     'java@mon01 (TNS V1-V3)', 'MonitorAgent', NULL, NULL, 1950, 44, NULL, '6sw67j3uvhk4r', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 44, NULL, 12, 4210007),
    (29, 5, 27, '5222', NULL, 'DBSNMP', 'INACTIVE', 'oracle', 'mon01', 'UNKNOWN',
     'java@mon01 (TNS V1-V3)', 'MonitorAgent', NULL, NULL, 1950, 284, NULL, 'fp9jwb67vu32k', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 284, NULL, 6, 4210008),
    (35, 1923, 28, '17730', NULL, 'SYSTEM', 'INACTIVE', 'oracle', NULL, 'pts/1',
     'sqlplus@%host (TNS V1-V3)', 'SQL*Plus', NULL, NULL, 140, 5230, NULL, 'dyk4dprp70d74', 0,
     'SQL*Net message from client', 1650815232, 1, 0, 0, 5230, NULL, 2, 4218520),
    (37, 4407, 29, '20114', NULL, 'SCOTT', 'INACTIVE', 'ivanov', 'CORP\WS-0142', 'WS-0142',
     'sqlplus.exe', 'SQL*Plus', NULL, NULL, 300, 1803, NULL, '7ryz6qnvnq8zc', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 1803, NULL, 4, 4217311),
    (41, 8821, 30, '24410', NULL, 'SCOTT', 'INACTIVE', 'petrov', 'CORP\WS-0117', 'WS-0117',
     'sqlplus.exe', 'SQL*Plus', NULL, NULL, 95, 1260, NULL, 'c089tu8jujvmf', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 1260, NULL, 5, 4218890),
    (44, 3090, 31, '15902', NULL, 'HR', 'INACTIVE', 'kuznetsova', 'CORP\WS-0155', 'WS-0155',
     'python.exe', 'python.exe', NULL, NULL, 410, 3400, NULL, '0pgmd8jthg9hz', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 3400, NULL, 9, 4216900),
    (47, 15213, 32, '9801', NULL, 'SCOTT', 'ACTIVE', 'tomcat', 'appsrv01', 'unknown',
     'JDBC Thin Client', 'payroll', 'save_bonus', 'payroll:smirnova', 1440, 845,
     '428jdt13kyzvm', '887kss54q4fdd', 6, 'enq: TX - row lock contention',
     1415053318, 196622, 8841, 0, 845, 41, 60, 4207745),
    (49, 972, 33, '9823', NULL, 'HR', 'INACTIVE', 'tomcat', 'appsrv02', 'unknown',
     'JDBC Thin Client', 'hr-portal', NULL, NULL, 1400, 12, NULL, '9f1xwuqnya80x', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 12, NULL, 45, 4207802),
    (50, 2210, 34, '9825', NULL, 'HR', 'ACTIVE', 'tomcat', 'appsrv02', 'unknown',
     'JDBC Thin Client', 'hr-portal', 'department_report', 'hr:volkov', 1400, 75,
     '0pgmd8jthg9hz', 'bc2yc6k00804h', 3, 'db file sequential read', 5, 211, 1, 0, 0, NULL,
     80, 4207803),
    (53, 6144, 35, '9830', NULL, 'SCOTT', 'ACTIVE', 'tomcat', 'appsrv01', 'unknown',
     'JDBC Thin Client', 'payroll', 'move_department', 'payroll:orlov', 1440, 610,
     '135ph24tq2dv0', 'bc2yc6k00804h', 6, 'enq: TX - row lock contention',
     1415053318, 458755, 12077, 0, 610, 47, 30, 4207746),
    (55, 331, 36, '21907', NULL, 'SCOTT', 'KILLED', 'sidorov', 'CORP\WS-0120', 'WS-0120',
     'sqlplus.exe', 'SQL*Plus', NULL, NULL, 180, 2900, NULL, '8186s5aa3uh1b', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 2900, NULL, 3, 4218233),
    (56, 4522, 37, '16677', NULL, 'HR', 'SNIPED', 'orlova', 'CORP\WS-0161', 'WS-0161',
     'EXCEL.EXE', 'EXCEL.EXE', NULL, NULL, 260, 14500, NULL, '1tu69gj3adbd7', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 14500, NULL, 2, 4217702),
    (58, 19771, 38, '27310', NULL, 'SCOTT', 'ACTIVE', 'sidorova', 'CORP\WS-0133', 'WS-0133',
     'sqlplus.exe', 'SQL*Plus', NULL, NULL, 45, 95, '92gu9sqkpsqfk', 'dyk4dprp70d74', 7,
     'enq: TX - row lock contention', 1415053318, 196622, 8841, 0, 95, 41, 3, 4219040),
    (60, 2718, 39, '28020', NULL, 'SYSTEM', 'ACTIVE', 'admin', 'CORP\WS-0101', 'WS-0101',
     'sqlplus.exe', 'SQL*Plus', NULL, NULL, 20, 3, '79z9fuy0puhtj', 'ftmvwbpsvxvqa', 3,
     'db file sequential read', 2, 48771, 1, -1, 0, NULL, 15, 4219102),
    (62, 841, 40, '19950', NULL, 'SCOTT', 'INACTIVE', 'buh', 'CORP\WS-0177', 'WS-0177',
     'EXCEL.EXE', 'EXCEL.EXE', NULL, NULL, 600, 2100, NULL, '8186s5aa3uh1b', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 2100, NULL, 6, 4216004),
    (64, 12001, 41, '9904', NULL, 'SCOTT', 'INACTIVE', 'iis', 'CORP\WEB01', 'WEB01',
     'w3wp.exe', 'w3wp.exe', NULL, NULL, 2200, 30, NULL, '2cb7cag4g20cw', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 30, NULL, 70, 4206001),
    (66, 12002, 42, '9906', NULL, 'SCOTT', 'INACTIVE', 'iis', 'CORP\WEB01', 'WEB01',
     'w3wp.exe', 'w3wp.exe', NULL, NULL, 2200, 118, NULL, '2cb7cag4g20cw', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 118, NULL, 65, 4206002),
    (70, 507, 43, '30112', NULL, 'SCOTT', 'ACTIVE', 'analyst', 'dwh01', 'pts/3',
     'python3.9', 'etl.py', 'grades', NULL, 150, 140, '1bwmg3bxp2z2a', '16ddb74czy1pa', 3,
     'db file sequential read', 4, 187, 1, 35, 0, NULL, 40, 4218610),
    (72, 3333, 44, '9870', NULL, 'HR', 'INACTIVE', 'tomcat', 'appsrv02', 'unknown',
     'JDBC Thin Client', 'hr-portal', 'job_change', 'hr:volkov', 1400, 7300, NULL,
     'ba44as02wzppf', 0, 'SQL*Net message from client', 1413697536, 1, 0, 0, 7300, NULL, 20,
     4207810),
    (75, 1, 45, '25566', NULL, 'SYS', 'INACTIVE', 'oracle', NULL, 'pts/0',
     'sqlplus@%host (TNS V1-V3)', 'sqlplus@%host (TNS V1-V3)', NULL, NULL, 70, 640, NULL,
     'fp9jwb67vu32k', 0, 'SQL*Net message from client', 1650815232, 1, 0, 0, 640, NULL, 3, 0),
    (78, 601, 46, '9960', NULL, 'SCOTT', 'ACTIVE', 'tomcat', 'appsrv01', 'unknown',
     'JDBC Thin Client', 'payroll', 'employee_list', NULL, 1440, 0, '16ddb74czy1pa',
     '16ddb74czy1pa', 3, 'SQL*Net message to client', 1413697536, 1, 0, -1, 0, NULL, 55,
     4207750),
    (80, 9010, 47, '29004', NULL, 'HR', 'ACTIVE', 'kuznetsova', 'CORP\WS-0155', 'WS-0155',
     'sqlplus.exe', 'SQL*Plus', NULL, NULL, 50, 38, '0vzuat4f9b8mp', 'dyk4dprp70d74', 3,
     'direct path read', 5, 20972608, 128, 0, 1, NULL, 25, 4219011),
    (83, 77, 48, '9971', NULL, 'SCOTT', 'ACTIVE', 'tomcat', 'appsrv01', 'unknown',
     'JDBC Thin Client', 'payroll', 'save_bonus', 'payroll:kim', 1440, 0, NULL,
     '428jdt13kyzvm', 44, 'log file sync', 4412, 9735100, 0, 0, 0, NULL, 50, 4207751),
    (88, 78, 49, '9973', NULL, 'SCOTT', 'ACTIVE', 'tomcat', 'appsrv01', 'unknown',
     'JDBC Thin Client', 'payroll', 'employee_list', NULL, 1440, 1, '16ddb74czy1pa',
     'bc2yc6k00804h', 3, 'latch: shared pool', 1610947848, 336, 0, 0, 0, NULL, 48, 4207752),
    (91, 4000, 50, '9880', NULL, 'HR', 'INACTIVE', 'tomcat', 'appsrv02', 'unknown',
     'JDBC Thin Client', 'hr-portal', NULL, NULL, 1400, 245, NULL, '1tu69gj3adbd7', 0,
     'SQL*Net message from client', 1413697536, 1, 0, 0, 245, NULL, 30, 4207811);

-- Job slaves and local connections report the database host.
UPDATE demo_x_sess SET program = replace(program, '%host', (SELECT host FROM demo_x_env)),
                       module = replace(module, '%host', (SELECT host FROM demo_x_env));
UPDATE demo_x_sess SET machine = (SELECT host FROM demo_x_env)
 WHERE machine IS NULL AND username IS NOT NULL;

-- ---------------------------------------------------------------------------------------------
-- Processes: PID 1 is the pseudo process; the dispatcher and the shared server have no
-- session. Every other process serves the session that names it in PADDR.
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$process" (
    addr, pid, spid, pname, username, "SERIAL#", terminal, program, traceid, tracefile,
    background, latchwait, latchspin, pga_used_mem, pga_alloc_mem, pga_freeable_mem,
    pga_max_mem, sosid, stid, execution_type, numa_default, numa_curr, cpu_used, con_id)
SELECT printf('00000000A3%06X', 1867264 + p.pid * 488), p.pid, p.spid, p.pname,
       CASE WHEN p.pid > 1 THEN 'oracle' END,
       CASE WHEN p.pid = 1 THEN 0 WHEN p.pname IS NULL THEN 3 ELSE 1 END,
       CASE WHEN p.pid > 1 THEN 'UNKNOWN' END,
       CASE WHEN p.pid = 1 THEN 'PSEUDO'
            WHEN p.pname IS NOT NULL THEN 'oracle@' || e.host || ' (' || p.pname || ')'
            WHEN p.local = 1 THEN 'oracle@' || e.host || ' (TNS V1-V3)'
            ELSE 'oracle@' || e.host END,
       NULL,
       CASE WHEN p.pid > 1 THEN '/u01/app/oracle/diag/rdbms/' || e.instance || '/'
                                 || e.instance || '/trace/' || e.instance || '_'
                                 || lower(coalesce(p.pname, 'ora')) || '_' || p.spid || '.trc'
       END,
       CASE WHEN p.pname IS NOT NULL AND p.pname <> 'S000' THEN '1' END,
       NULL, NULL,
       p.used, p.used + p.used / 4 + 65536, p.used / 8 / 65536 * 65536,
       p.used + p.used / 2 + 131072,
       p.spid, p.spid, CASE WHEN p.pid > 1 THEN 'PROCESS' END, 0, 0, NULL, 0
  FROM (SELECT pid, spid, pname,
               CASE WHEN machine = (SELECT host FROM demo_x_env) THEN 1 ELSE 0 END AS local,
               -- Memory in use grows with the work done; PMON and DBW0 hold more.
               1048576 + work * 61440
                   + CASE pname WHEN 'DBW0' THEN 8388608 WHEN 'MMON' THEN 4194304 ELSE 0 END
                   AS used
          FROM demo_x_sess
        UNION ALL SELECT 1, NULL, NULL, 0, 0
        UNION ALL SELECT 23, '4191', 'D000', 0, 1245184
        UNION ALL SELECT 24, '4193', 'S000', 0, 1114112) p
 CROSS JOIN demo_x_env e
 ORDER BY p.pid;

UPDATE "demo_v$process" SET pga_used_mem = 0, pga_alloc_mem = 0, pga_freeable_mem = 0,
                            pga_max_mem = 0
 WHERE pid = 1;

-- ---------------------------------------------------------------------------------------------
-- The SQL the sessions run: one row per child cursor. Statement texts are kept with their
-- line breaks; SQL_ID and HASH_VALUE are those the server computes from the text.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_sql (
    n INTEGER PRIMARY KEY, sql_id TEXT, hash_value INTEGER, schema TEXT, command_type INTEGER,
    module TEXT, action TEXT, executions INTEGER, buffer_gets INTEGER, disk_reads INTEGER,
    rows_processed INTEGER, elapsed_ms INTEGER, plan_hash INTEGER, cost INTEGER,
    loaded_hours REAL, text TEXT
);

INSERT INTO demo_x_sql VALUES
    (1, 'c089tu8jujvmf', 598273646, 'SCOTT', 6, 'SQL*Plus', NULL, 1, 9, 1, 1, 4, 1037551024,
     2, 1.6, 'UPDATE emp SET sal = sal * 1.05 WHERE empno = 7788'),
    (2, '428jdt13kyzvm', 1194295155, 'SCOTT', 6, 'payroll', 'save_bonus', 3180, 31900, 41,
     3178, 1480, 1037551024, 2, 23.9, 'UPDATE emp SET comm = :1 WHERE empno = :2'),
    (3, '887kss54q4fdd', 1231174061, 'SCOTT', 6, 'payroll', 'save_bonus', 212, 1950, 2, 212,
     160, 3293103206, 1, 23.9, 'UPDATE dept SET dname = :1 WHERE deptno = :2'),
    (4, '135ph24tq2dv0', 862009184, 'SCOTT', 6, 'payroll', 'move_department', 97, 870, 1,
     96, 90, 3293103206, 1, 23.9, 'UPDATE dept SET loc = :1 WHERE deptno = :2'),
    (5, '92gu9sqkpsqfk', 2774292946, 'SCOTT', 7, 'SQL*Plus', NULL, 1, 4, 0, 0, 1, 2809437545,
     1, 0.8, 'DELETE FROM emp WHERE empno = 7788'),
    (6, '0pgmd8jthg9hz', 1929881119, 'HR', 3, 'hr-portal', 'department_report', 318, 905400,
     20110, 8652, 641000, 2627186355, 11, 23.3,
     'SELECT d.department_name,
       COUNT(*) AS staff,
       ROUND(AVG(e.salary), 2) AS avg_salary,
       MAX(e.hire_date) AS last_hired
  FROM employees e
  JOIN departments d ON d.department_id = e.department_id
  JOIN locations l ON l.location_id = d.location_id
 WHERE l.country_id = :country
 GROUP BY d.department_name
 ORDER BY staff DESC'),
    (7, '79z9fuy0puhtj', 2170372913, 'SYSTEM', 3, 'SQL*Plus', NULL, 4, 48310, 1822, 212, 9300,
     3751912231, 294, 0.3,
     'SELECT owner, segment_name, segment_type, tablespace_name,
       ROUND(bytes / 1048576, 1) AS size_mb, extents
  FROM dba_segments
 WHERE tablespace_name = ''APP_DATA''
 ORDER BY bytes DESC'),
    (8, '3uw4tw841tfw7', 136100743, 'HR', 47, NULL, NULL, 31, 1201700, 88400, 31, 8450000, 0,
     0, 30.9,
     'DECLARE job BINARY_INTEGER := :job; next_date DATE := :mydate;  broken BOOLEAN := '
     || 'FALSE; BEGIN hr.load_job_history; :mydate := next_date; IF broken THEN :b := 1; '
     || 'ELSE :b := 0; END IF; END; '),
    (9, '14svkn1adnvxd', 1423601581, 'HR', 3, NULL, NULL, 31, 1187600, 88120, 90210, 8120000,
     1877736543, 46, 30.9,
     'SELECT E.EMPLOYEE_ID, E.JOB_ID, E.DEPARTMENT_ID, E.HIRE_DATE FROM EMPLOYEES E WHERE '
     || 'NOT EXISTS (SELECT 1 FROM JOB_HISTORY H WHERE H.EMPLOYEE_ID = E.EMPLOYEE_ID AND '
     || 'H.JOB_ID = E.JOB_ID)'),
    (10, '16ddb74czy1pa', 436143786, 'SCOTT', 3, 'payroll', 'employee_list', 61240, 183700,
     95, 298100, 14200, 3447538987, 4, 23.9,
     'SELECT empno, ename, job, sal FROM emp WHERE deptno = :dept ORDER BY ename'),
    (11, 'ba44as02wzppf', 97506990, 'HR', 2, 'hr-portal', 'job_change', 44, 312, 6, 44, 95,
     0, 1, 23.3,
     'INSERT INTO job_history (employee_id, start_date, end_date, job_id, department_id) '
     || 'VALUES (:1, :2, :3, :4, :5)'),
    (12, 'dyk4dprp70d74', 3933222116, 'SYSTEM', 3, 'SQL*Plus', NULL, 27, 0, 0, 27, 3,
     1388734953, 2, 30.2, 'SELECT DECODE(''A'',''A'',''1'',''2'') FROM DUAL'),
    (13, '5qgz1p0cut7mx', 430743165, 'SYSTEM', 47, 'SQL*Plus', NULL, 27, 0, 0, 27, 2, 0, 0,
     30.2, 'BEGIN DBMS_OUTPUT.DISABLE; END;'),
    (14, '5w5f39jcwb5nv', 1506121371, 'SYSTEM', 3, 'SQL*Plus', NULL, 27, 81, 1, 0, 9,
     2244443473, 2, 30.2,
     'SELECT ATTRIBUTE,SCOPE,NUMERIC_VALUE,CHAR_VALUE,DATE_VALUE FROM SYSTEM.PRODUCT_PRIVS '
     || 'WHERE (UPPER(''SQL*Plus'') LIKE UPPER(PRODUCT)) AND (USER LIKE USERID)'),
    (15, 'bc2yc6k00804h', 2147745936, 'SCOTT', 47, 'JDBC Thin Client', NULL, 1870, 0, 0,
     1870, 120, 0, 0, 23.9, 'BEGIN DBMS_APPLICATION_INFO.SET_MODULE(:1, :2); END;'),
    (16, 'ftmvwbpsvxvqa', 1908338378, 'SYSTEM', 42, 'SQL*Plus', NULL, 6, 0, 0, 0, 1, 0, 0,
     12.4, 'ALTER SESSION SET NLS_DATE_FORMAT = ''DD.MM.YYYY HH24:MI:SS'''),
    (17, '8186s5aa3uh1b', 2487042091, 'SCOTT', 3, 'EXCEL.EXE', NULL, 19, 133, 7, 76, 40,
     3956160932, 3, 10.1, 'SELECT ename, sal, comm FROM scott.emp WHERE comm IS NOT NULL'),
    (18, '1tu69gj3adbd7', 1185328551, 'HR', 6, 'hr-portal', NULL, 12, 610, 14, 131, 180,
     1445457117, 3, 23.3,
     'UPDATE employees SET salary = salary * :pct WHERE department_id = :dept'),
    (19, '7ryz6qnvnq8zc', 927671276, 'SCOTT', 3, 'SQL*Plus', NULL, 3, 21, 1, 3, 2,
     2083865914, 3, 5.2, 'SELECT COUNT(*) FROM emp'),
    (20, '6sw67j3uvhk4r', 4122495127, 'DBSNMP', 3, 'MonitorAgent', NULL, 1950, 0, 0, 1950, 88,
     3045128113, 0, 32.5,
     'SELECT status, database_status, instance_role FROM v$instance'),
    (21, 'fp9jwb67vu32k', 2411531346, 'SYS', 3, 'MonitorAgent', NULL, 331, 17210, 3, 3310,
     620, 1520409911, 9, 32.5,
     'SELECT tablespace_name, status, contents FROM dba_tablespaces ORDER BY 1'),
    (22, '9f1xwuqnya80x', 2850365469, 'HR', 47, 'hr-portal', NULL, 88, 1320, 9, 88, 260, 0, 0,
     23.3,
     'BEGIN
  hr.add_job_history(
    p_emp_id        => :1,
    p_start_date    => :2,
    p_end_date      => :3,
    p_job_id        => :4,
    p_department_id => :5);
END;'),
    (23, '2cb7cag4g20cw', 3371237788, 'SCOTT', 3, 'w3wp.exe', NULL, 14820, 207480, 12, 66690,
     4900, 844388907, 6, 36.6,
     'SELECT d.dname, e.ename, e.sal FROM dept d, emp e WHERE e.deptno = d.deptno '
     || 'AND d.deptno = :1'),
    (24, '0vzuat4f9b8mp', 479568501, 'HR', 3, 'SQL*Plus', NULL, 1, 38110, 37950, 0, 38000,
     3921207402, 1181, 0.7,
     'SELECT /*+ FULL(h) PARALLEL(h, 2) */ employee_id, COUNT(*)
  FROM job_history h
 GROUP BY employee_id'),
    (25, '1bwmg3bxp2z2a', 4216421450, 'SCOTT', 3, 'etl.py', 'grades', 2, 91300, 1870, 14, 142000,
     2517018741, 7, 2.4,
     'SELECT e.ename, s.grade FROM emp e, salgrade s WHERE e.sal BETWEEN s.losal AND s.hisal');

INSERT INTO "demo_v$sql" (
    sql_text, sql_fulltext, sql_id, sharable_mem, persistent_mem, runtime_mem, sorts,
    loaded_versions, open_versions, users_opening, fetches, executions, px_servers_executions,
    end_of_fetch_count, users_executing, loads, first_load_time, invalidations, parse_calls,
    disk_reads, direct_writes, direct_reads, buffer_gets, application_wait_time,
    concurrency_wait_time, cluster_wait_time, user_io_wait_time, plsql_exec_time,
    java_exec_time, rows_processed, command_type, optimizer_mode, optimizer_cost,
    optimizer_env, optimizer_env_hash_value, parsing_user_id, parsing_schema_id,
    parsing_schema_name, kept_versions, address, type_chk_heap, hash_value, old_hash_value,
    plan_hash_value, full_plan_hash_value, child_number, service, service_hash, module,
    module_hash, action, action_hash, serializable_aborts, outline_category, cpu_time,
    elapsed_time, outline_sid, child_address, sqltype, remote, object_status,
    literal_hash_value, last_load_time, is_obsolete, is_bind_sensitive, is_bind_aware,
    is_shareable, child_latch, sql_profile, sql_patch, sql_plan_baseline, program_id,
    "PROGRAM_LINE#", exact_matching_signature, force_matching_signature, last_active_time,
    bind_data, typecheck_mem, io_cell_offload_eligible_bytes, io_interconnect_bytes,
    physical_read_requests, physical_read_bytes, physical_write_requests,
    physical_write_bytes, optimized_phy_read_requests, locked_total, pinned_total,
    io_cell_uncompressed_bytes, io_cell_offload_returned_bytes, con_id, is_reoptimizable,
    is_resolved_adaptive_plan, im_scans, im_scan_bytes_uncompressed, im_scan_bytes_inmemory,
    ddl_no_invalidate, is_rolling_invalid, is_rolling_refresh_invalid, result_cache,
    sql_quarantine, avoided_executions)
SELECT substr(q.text, 1, 1000), q.text, q.sql_id,
       8192 + length(q.text) * 48 + q.cost * 1024, 2400 + length(q.text) * 4,
       1800 + q.cost * 96,
       CASE WHEN q.text LIKE '%ORDER BY%' OR q.text LIKE '%GROUP BY%' THEN q.executions ELSE 0
       END,
       1, 1, 0,
       CASE WHEN q.command_type = 3 THEN q.executions + q.rows_processed / 15 ELSE 0 END,
       q.executions, 0,
       CASE WHEN q.command_type = 3 THEN q.executions ELSE 0 END,
       0, 1,
       strftime('%Y-%m-%d/%H:%M:%S', e.now - q.loaded_hours / 24.0), 0,
       CASE WHEN q.executions > 100 THEN q.executions / 40 + 1 ELSE q.executions END,
       q.disk_reads, 0, 0, q.buffer_gets,
       0, q.elapsed_ms * 3, 0, q.disk_reads * 410,
       CASE WHEN q.command_type = 47 THEN q.elapsed_ms * 120 ELSE 0 END, 0,
       q.rows_processed, q.command_type,
       CASE WHEN q.command_type IN (3, 2, 6, 7) THEN 'ALL_ROWS' END,
       CASE WHEN q.command_type IN (3, 2, 6, 7) THEN q.cost END,
       'E289FB89E126A80000' || printf('%08X', q.hash_value % 4294967295), 3793889898,
       NULL, NULL, q.schema, 0,
       printf('00000000B8%06X', 1712128 + q.n * 936), '00', q.hash_value,
       q.hash_value % 1000003 * 4099,
       q.plan_hash, q.plan_hash * 3 % 4294967291, 0,
       CASE WHEN q.module IN ('SQL*Plus', 'sqlplus.exe') AND q.schema IN ('SYS', 'SYSTEM')
            THEN 'SYS$USERS' ELSE e.service END,
       CASE WHEN q.module IN ('SQL*Plus') AND q.schema IN ('SYS', 'SYSTEM') THEN 3427055676
            ELSE 2848193431 END,
       q.module, CASE WHEN q.module IS NULL THEN 0 ELSE abs(q.hash_value * 7 % 4294967291) END,
       q.action, CASE WHEN q.action IS NULL THEN 0 ELSE abs(q.hash_value * 13 % 4294967291) END,
       0, NULL, q.elapsed_ms * 620, q.elapsed_ms * 1000, NULL,
       printf('00000000B9%06X', 2506752 + q.n * 1352), 6, 'N', 'VALID', 0,
       strftime('%Y-%m-%d/%H:%M:%S', e.now - q.loaded_hours / 24.0), 'N', 'N', 'N', 'Y',
       q.n % 8, NULL, NULL, NULL, 0, 0, q.hash_value * 2654435761 % 9223372036854775783,
       q.hash_value * 40503 % 9223372036854775783,
       e.now - CASE WHEN q.executions > 100 THEN 0.0003 ELSE q.loaded_hours / 48.0 END,
       NULL, 0, 0, q.disk_reads * 8192, q.disk_reads, q.disk_reads * 8192, 0, 0, 0,
       q.executions / 2 + 1, q.executions * 2 + 1, 0, 0, 0, 'N', NULL, 0, 0, 0, 'N', 'N', 'N',
       NULL, NULL, 0
  FROM demo_x_sql q CROSS JOIN demo_x_env e
 ORDER BY q.n;

-- The payroll list runs with two optimizer environments: a second child cursor.
INSERT INTO "demo_v$sql" (
    sql_text, sql_fulltext, sql_id, sharable_mem, persistent_mem, runtime_mem, sorts,
    loaded_versions, open_versions, users_opening, fetches, executions, px_servers_executions,
    end_of_fetch_count, users_executing, loads, first_load_time, invalidations, parse_calls,
    disk_reads, direct_writes, direct_reads, buffer_gets, application_wait_time,
    concurrency_wait_time, cluster_wait_time, user_io_wait_time, plsql_exec_time,
    java_exec_time, rows_processed, command_type, optimizer_mode, optimizer_cost,
    optimizer_env, optimizer_env_hash_value, parsing_user_id, parsing_schema_id,
    parsing_schema_name, kept_versions, address, type_chk_heap, hash_value, old_hash_value,
    plan_hash_value, full_plan_hash_value, child_number, service, service_hash, module,
    module_hash, action, action_hash, serializable_aborts, cpu_time, elapsed_time,
    child_address, sqltype, remote, object_status, literal_hash_value, last_load_time,
    is_obsolete, is_bind_sensitive, is_bind_aware, is_shareable, child_latch, program_id,
    "PROGRAM_LINE#", exact_matching_signature, force_matching_signature, last_active_time,
    typecheck_mem, physical_read_requests, physical_read_bytes, physical_write_requests,
    physical_write_bytes, optimized_phy_read_requests, locked_total, pinned_total, con_id,
    is_reoptimizable, im_scans, ddl_no_invalidate, is_rolling_invalid,
    is_rolling_refresh_invalid, avoided_executions)
SELECT sql_text, sql_fulltext, sql_id, sharable_mem, persistent_mem, runtime_mem, 1310, 1, 1, 0,
       1420, 1310, 0, 1310, 0, 1, first_load_time, 0, 33, 2, 0, 0, 3930, 0, 4100, 0, 820, 0, 0,
       6390, command_type, 'FIRST_ROWS', 3, optimizer_env || '01', 2104418873, NULL, NULL,
       parsing_schema_name, 0, address, '00', hash_value, old_hash_value, 1528384532,
       1528384532 * 3 % 4294967291, 1, service, service_hash, module, module_hash, action,
       action_hash, 0, 298000, 371000, printf('00000000B9%06X', 2506752 + 26 * 1352), 6, 'N',
       'VALID', 0, strftime('%Y-%m-%d/%H:%M:%S', julianday('now', 'localtime') - 0.21), 'N', 'Y',
       'N', 'Y', 3, 0, 0, exact_matching_signature, force_matching_signature,
       julianday('now', 'localtime') - 0.0021, 0, 2, 16384, 0, 0, 0, 656, 2621, 0, 'N', 0, 'N',
       'N', 'N', 0
  FROM "demo_v$sql" WHERE sql_id = '16ddb74czy1pa' AND child_number = 0;

-- Parsing users are the instance's users, whatever numbers the security script gave them.
UPDATE "demo_v$sql"
   SET parsing_user_id = (SELECT user_id FROM demo_dba_users WHERE username = parsing_schema_name),
       parsing_schema_id = (SELECT user_id FROM demo_dba_users
                             WHERE username = parsing_schema_name);

-- ---------------------------------------------------------------------------------------------
-- Sessions
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$session" (
    saddr, sid, "SERIAL#", audsid, paddr, "USER#", username, command, ownerid, taddr, lockwait,
    status, server, "SCHEMA#", schemaname, osuser, process, machine, port, terminal, program,
    type, sql_address, sql_hash_value, sql_id, sql_child_number, sql_exec_start, sql_exec_id,
    prev_sql_addr, prev_hash_value, prev_sql_id, prev_child_number, prev_exec_start,
    prev_exec_id, plsql_entry_object_id, plsql_entry_subprogram_id, plsql_object_id,
    plsql_subprogram_id, module, module_hash, action, action_hash, client_info,
    fixed_table_sequence, "ROW_WAIT_OBJ#", "ROW_WAIT_FILE#", "ROW_WAIT_BLOCK#",
    "ROW_WAIT_ROW#", "TOP_LEVEL_CALL#", logon_time, last_call_et, pdml_enabled, failover_type,
    failover_method, failed_over, resource_consumer_group, pdml_status, pddl_status, pq_status,
    current_queue_duration, client_identifier, blocking_session_status, blocking_instance,
    blocking_session, final_blocking_session_status, final_blocking_instance,
    final_blocking_session, "SEQ#", "EVENT#", event, p1text, p1, p1raw, p2text, p2, p2raw,
    p3text, p3, p3raw, wait_class_id, "WAIT_CLASS#", wait_class, wait_time, seconds_in_wait,
    state, wait_time_micro, time_remaining_micro, time_since_last_wait_micro, service_name,
    sql_trace, sql_trace_waits, sql_trace_binds, sql_trace_plan_stats, session_edition_id,
    creator_addr, "CREATOR_SERIAL#", ecid, sql_translation_profile_id, pga_tunable_mem,
    shard_ddl_status, con_id, external_name, plsql_debugger_connected)
SELECT printf('00000000A7%06X', 3940352 + s.sid * 760), s.sid, s.serial, coalesce(s.audsid, 0),
       printf('00000000A3%06X', 1867264 + s.pid * 488),
       0, s.username, s.command, 2147483644, NULL, NULL,
       s.status,
       CASE WHEN s.status = 'KILLED' THEN 'PSEUDO' ELSE 'DEDICATED' END,
       0, coalesce(s.username, 'SYS'), s.osuser,
       CASE WHEN s.program = 'JDBC Thin Client' THEN '1234'
            WHEN s.machine LIKE 'CORP\%' THEN (1000 + s.sid * 211 % 8000) || ':'
                                             || (1000 + s.sid * 37 % 8000)
            WHEN s.username IS NULL OR s.pname = 'J000' THEN s.spid
            ELSE CAST(20000 + s.sid * 173 % 9000 AS TEXT) END,
       coalesce(s.machine, e.host),
       CASE WHEN s.username IS NULL OR s.machine = e.host OR s.pname IS NOT NULL THEN 0
            ELSE 40000 + s.sid * 97 % 20000 END,
       s.terminal,
       coalesce(s.program, 'oracle@' || e.host || ' (' || s.pname || ')'),
       CASE WHEN s.username IS NULL THEN 'BACKGROUND' ELSE 'USER' END,
       coalesce(q.address, '00'), coalesce(q.hash_value, 0), s.sql_id,
       CASE WHEN s.sql_id IS NOT NULL THEN 0 END,
       CASE WHEN s.sql_id IS NOT NULL THEN e.now - s.last_call_et / 86400.0 END,
       CASE WHEN s.sql_id IS NOT NULL THEN 16777216 + s.sid * 13 END,
       coalesce(pq.address, '00'), coalesce(pq.hash_value, 0), s.prev_sql_id,
       CASE WHEN s.prev_sql_id IS NOT NULL THEN 0 END,
       CASE WHEN s.prev_sql_id IS NOT NULL
            THEN e.now - (s.last_call_et + CASE WHEN s.sql_id IS NULL THEN 0 ELSE 2 END)
                         / 86400.0 END,
       CASE WHEN s.prev_sql_id IS NOT NULL THEN 16777216 + s.sid * 13 - 1 END,
       NULL, NULL, NULL, NULL,
       s.module, CASE WHEN s.module IS NULL THEN 0 ELSE length(s.module) * 104729 + 2701 END,
       s.action, CASE WHEN s.action IS NULL THEN 0 ELSE length(s.action) * 7919 + 4099 END,
       CASE WHEN s.module = 'payroll' THEN 'payroll-pool' END,
       1024 + s.sid * 311, -1, 0, 0, 0,
       CASE WHEN s.username IS NULL THEN 0 ELSE 94 END,
       -- Nobody logged on before the instance started.
       max(e.startup + 0.0005 * s.sid,
           e.now - coalesce(s.logon_min, 1e9) / 1440.0),
       CASE WHEN s.username IS NULL THEN CAST((e.now - e.startup) * 86400 AS INTEGER)
            ELSE s.last_call_et END,
       'NO', 'NONE', 'NONE', 'NO',
       CASE WHEN s.username IN ('SYS', 'SYSTEM') THEN 'SYS_GROUP'
            WHEN s.username IS NOT NULL THEN 'OTHER_GROUPS' END,
       'DISABLED', 'ENABLED', 'ENABLED', 0, s.client_id,
       CASE WHEN s.blocker IS NOT NULL THEN 'VALID'
            WHEN s.wait_time <> 0 THEN 'NOT IN WAIT' ELSE 'NO HOLDER' END,
       CASE WHEN s.blocker IS NOT NULL THEN 1 END, s.blocker,
       CASE WHEN s.blocker IS NOT NULL THEN 'VALID'
            WHEN s.wait_time <> 0 THEN 'NOT IN WAIT' ELSE 'NO HOLDER' END,
       CASE WHEN s.blocker IS NOT NULL THEN 1 END, NULL,
       (s.sid * 7919 + s.work * 31) % 65535,
       v.event_no, s.event, v.p1text, s.p1, printf('%016X', s.p1), v.p2text, s.p2,
       printf('%016X', s.p2), v.p3text, s.p3, printf('%016X', s.p3), c.class_id, c.class_no,
       v.wait_class, s.wait_time, s.seconds_in_wait,
       CASE WHEN s.wait_time = 0 THEN 'WAITING' WHEN s.wait_time = -1 THEN 'WAITED SHORT TIME'
            WHEN s.wait_time = -2 THEN 'WAITED UNKNOWN TIME' ELSE 'WAITED KNOWN TIME' END,
       CASE WHEN s.wait_time = 0 THEN s.seconds_in_wait * 1000000 + s.sid * 4111
            WHEN s.wait_time = -1 THEN 41 + s.sid ELSE s.wait_time * 10000 END,
       CASE WHEN s.wait_time <> 0 THEN NULL
            WHEN s.event IN ('rdbms ipc message', 'pmon timer', 'smon timer')
            THEN max(0, s.p1 * 10000 - s.seconds_in_wait * 1000000 - s.sid * 4111)
            ELSE -1 END,
       CASE WHEN s.wait_time = 0 THEN 0 ELSE 2200 + s.sid * 97 END,
       CASE WHEN s.username IS NULL THEN 'SYS$BACKGROUND'
            WHEN s.machine = e.host THEN 'SYS$USERS' ELSE e.service END,
       'DISABLED', 'FALSE', 'FALSE', 'FIRST EXEC',
       CASE WHEN s.username IS NULL THEN 0 ELSE 100 END,
       printf('00000000A3%06X', 1867264 + s.pid * 488),
       CASE WHEN s.pname IS NOT NULL THEN 1 ELSE 3 END,
       NULL, NULL, 0, NULL, 0, NULL, 'FALSE'
  FROM demo_x_sess s
 CROSS JOIN demo_x_env e
  LEFT JOIN demo_x_event v ON v.event = s.event
  LEFT JOIN demo_x_wait_class c ON c.wait_class = v.wait_class
  LEFT JOIN "demo_v$sql" q ON q.sql_id = s.sql_id AND q.child_number = 0
  LEFT JOIN "demo_v$sql" pq ON pq.sql_id = s.prev_sql_id AND pq.child_number = 0
 ORDER BY s.sid;

-- The chain's ends: the final blocker of every waiter is SID 41.
UPDATE "demo_v$session" SET final_blocking_session = 41 WHERE blocking_session IS NOT NULL;

UPDATE "demo_v$session"
   SET "USER#" = coalesce((SELECT user_id FROM demo_dba_users u
                            WHERE u.username = "demo_v$session".username), 0),
       "SCHEMA#" = coalesce((SELECT user_id FROM demo_dba_users u
                              WHERE u.username = "demo_v$session".schemaname), 0);

INSERT INTO "demo_v$session_wait" (
    sid, "SEQ#", event, p1text, p1, p1raw, p2text, p2, p2raw, p3text, p3, p3raw, wait_class_id,
    "WAIT_CLASS#", wait_class, wait_time, seconds_in_wait, state, wait_time_micro,
    time_remaining_micro, time_since_last_wait_micro, con_id)
SELECT sid, "SEQ#", event, p1text, p1, p1raw, p2text, p2, p2raw, p3text, p3, p3raw,
       wait_class_id, "WAIT_CLASS#", wait_class, wait_time, seconds_in_wait, state,
       wait_time_micro, time_remaining_micro, time_since_last_wait_micro, 0
  FROM "demo_v$session" ORDER BY sid;

-- ---------------------------------------------------------------------------------------------
-- Objects the chain locks: SCOTT's tables, and HR's job history the batch work inserts into.
-- The security script may already have them; otherwise they are made here.
-- ---------------------------------------------------------------------------------------------

INSERT INTO demo_dba_objects (owner, object_name, object_id, data_object_id, object_type,
                              created, last_ddl_time, timestamp, status, temporary, generated,
                              secondary, namespace, sharing, oracle_maintained, application,
                              default_collation, duplicated, sharded)
SELECT o.owner, o.name, (SELECT max(90000, coalesce(max(object_id), 0)) FROM demo_dba_objects)
                        + o.n,
       (SELECT max(90000, coalesce(max(object_id), 0)) FROM demo_dba_objects) + o.n, 'TABLE',
       julianday('now', 'localtime') - 640, julianday('now', 'localtime') - 40,
       strftime('%Y-%m-%d:%H:%M:%S', 'now', 'localtime', '-640 days'), 'VALID', 'N', 'N', 'N',
       1, 'NONE', 'N', 'N', 'USING_NLS_COMP', 'N', 'N'
  FROM (SELECT 'SCOTT' AS owner, 'EMP' AS name, 1 AS n
        UNION ALL SELECT 'SCOTT', 'DEPT', 2 UNION ALL SELECT 'HR', 'JOB_HISTORY', 3) o
 WHERE NOT EXISTS (SELECT 1 FROM demo_dba_objects d
                    WHERE d.owner = o.owner AND d.object_name = o.name
                      AND d.object_type = 'TABLE');

CREATE TEMP TABLE demo_x_obj AS
SELECT owner, object_name, min(object_id) AS object_id FROM demo_dba_objects
 WHERE object_type = 'TABLE'
   AND (owner, object_name) IN (VALUES ('SCOTT', 'EMP'), ('SCOTT', 'DEPT'),
                                       ('HR', 'JOB_HISTORY'))
 GROUP BY owner, object_name;

-- The row each waiter wants: EMP's row of 7788 and DEPT's row of department 20.
UPDATE "demo_v$session"
   SET "ROW_WAIT_OBJ#" = (SELECT object_id FROM demo_x_obj WHERE object_name = 'EMP'),
       "ROW_WAIT_FILE#" = 4, "ROW_WAIT_BLOCK#" = 151, "ROW_WAIT_ROW#" = 7
 WHERE sid IN (47, 58);
UPDATE "demo_v$session"
   SET "ROW_WAIT_OBJ#" = (SELECT object_id FROM demo_x_obj WHERE object_name = 'DEPT'),
       "ROW_WAIT_FILE#" = 4, "ROW_WAIT_BLOCK#" = 135, "ROW_WAIT_ROW#" = 1
 WHERE sid = 53;

-- ---------------------------------------------------------------------------------------------
-- Transactions. XIDUSN is the undo segment; a TX lock names usn * 65536 + slot and the
-- sequence. The undo block address lies in the segment's active extent.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_tx (sid INTEGER PRIMARY KEY, usn INTEGER, slot INTEGER, sqn INTEGER,
                             age INTEGER, ublk INTEGER, urec INTEGER, log_io INTEGER,
                             phy_io INTEGER);
INSERT INTO demo_x_tx VALUES
    (41, 3, 14, 8841, 1262, 1, 1, 12, 0),
    (47, 7, 3, 12077, 902, 1, 2, 19, 1),
    (24, 5, 21, 30411, 405, 37, 2104, 16840, 212),
    (72, 9, 30, 5542, 7310, 2, 5, 41, 2);

INSERT INTO "demo_v$transaction" (
    addr, xidusn, xidslot, xidsqn, ubafil, ubablk, ubasqn, ubarec, status, start_time,
    start_scnb, start_scnw, start_uext, start_ubafil, start_ubablk, start_ubasqn, start_ubarec,
    ses_addr, flag, space, recursive, noundo, ptx, name, prv_xidusn, prv_xidslt, prv_xidsqn,
    ptx_xidusn, ptx_xidslt, ptx_xidsqn, "DSCN-B", "DSCN-W", used_ublk, used_urec, log_io,
    phy_io, cr_get, cr_change, start_date, dscn_base, dscn_wrap, start_scn, dependent_scn, xid,
    prv_xid, ptx_xid, con_id)
SELECT printf('00000000A5%06X', 3145728 + t.sid * 1104), t.usn, t.slot, t.sqn,
       3, u.block_id + 3 + t.ublk, t.sqn % 4096 + 1500, t.urec % 60 + 1, 'ACTIVE',
       strftime('%m/%d/', e.now - t.age / 86400.0)
           || substr(strftime('%Y %H:%M:%S', e.now - t.age / 86400.0), 3),
       e.scn - t.age * 31, 0, u.extent_id, 3, u.block_id + 3, t.sqn % 4096 + 1500, 1,
       printf('00000000A7%06X', 3940352 + t.sid * 760), 3587, 'NO', 'NO', 'NO', 'NO', NULL,
       0, 0, 0, 0, 0, 0, 0, 0, t.ublk, t.urec, t.log_io, t.phy_io, t.log_io / 3, t.urec / 4,
       e.now - t.age / 86400.0, 0, 0, e.scn - t.age * 31, 0,
       printf('%02X%02X%02X%02X%02X%02X%02X%02X', t.usn % 256, t.usn / 256, t.slot % 256,
              t.slot / 256, t.sqn % 256, t.sqn / 256 % 256, t.sqn / 65536 % 256,
              t.sqn / 16777216),
       '0000000000000000', '0000000000000000', 0
  FROM demo_x_tx t
 CROSS JOIN demo_x_env e
  JOIN demo_dba_undo_extents u ON u.status = 'ACTIVE'
   AND u.segment_name = (SELECT name FROM "demo_v$rollname" WHERE usn = t.usn)
 ORDER BY t.sid;

UPDATE "demo_v$session"
   SET taddr = (SELECT addr FROM "demo_v$transaction" t
                 WHERE t.ses_addr = "demo_v$session".saddr)
 WHERE sid IN (SELECT sid FROM demo_x_tx);

-- ---------------------------------------------------------------------------------------------
-- Locks. LMODE/REQUEST: 2 row share, 3 row exclusive, 4 share, 6 exclusive. A holder that
-- someone waits for has BLOCK = 1; the waiter's request row has LMODE 0 and its KADDR is the
-- waiter's LOCKWAIT.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_lock (n INTEGER PRIMARY KEY, sid INTEGER, type TEXT, id1 INTEGER,
                               id2 INTEGER, lmode INTEGER, request INTEGER, ctime INTEGER,
                               block INTEGER);

INSERT INTO demo_x_lock (sid, type, id1, id2, lmode, request, ctime, block)
-- Instance locks of the background processes: media recovery per data file, redo thread,
-- control file, checkpoint and temporary segments.
SELECT 9, 'MR', file_id, 0, 4, 0, 0, 0 FROM demo_dba_data_files
UNION ALL SELECT 9, 'MR', 201, 1, 4, 0, 0, 0
UNION ALL SELECT 10, 'RT', 1, 0, 6, 0, 0, 0
UNION ALL SELECT 11, 'XR', 4, 0, 1, 0, 0, 0
UNION ALL SELECT 11, 'CF', 0, 0, 2, 0, 0, 0
UNION ALL SELECT 11, 'RS', 25, 1, 2, 0, 0, 0
UNION ALL SELECT 12, 'TS', 3, 1, 3, 0, 0, 0
UNION ALL SELECT 16, 'JS', 0, 0, 4, 0, 0, 0
-- The job slave holds its job's queue lock.
UNION ALL SELECT 24, 'JQ', 0, 143, 6, 0, 412, 0
-- Row locks: DML holds TM in row exclusive mode on the table and TX on its transaction.
UNION ALL SELECT 41, 'TM', (SELECT object_id FROM demo_x_obj WHERE object_name = 'EMP'), 0,
                 3, 0, 1262, 0
UNION ALL SELECT 41, 'TX', 3 * 65536 + 14, 8841, 6, 0, 1262, 1
UNION ALL SELECT 47, 'TM', (SELECT object_id FROM demo_x_obj WHERE object_name = 'DEPT'), 0,
                 3, 0, 902, 0
UNION ALL SELECT 47, 'TM', (SELECT object_id FROM demo_x_obj WHERE object_name = 'EMP'), 0,
                 3, 0, 845, 0
UNION ALL SELECT 47, 'TX', 7 * 65536 + 3, 12077, 6, 0, 902, 1
UNION ALL SELECT 47, 'TX', 3 * 65536 + 14, 8841, 0, 6, 845, 0
UNION ALL SELECT 53, 'TM', (SELECT object_id FROM demo_x_obj WHERE object_name = 'DEPT'), 0,
                 3, 0, 610, 0
UNION ALL SELECT 53, 'TX', 7 * 65536 + 3, 12077, 0, 6, 610, 0
UNION ALL SELECT 58, 'TM', (SELECT object_id FROM demo_x_obj WHERE object_name = 'EMP'), 0,
                 3, 0, 95, 0
UNION ALL SELECT 58, 'TX', 3 * 65536 + 14, 8841, 0, 6, 95, 0
UNION ALL SELECT 24, 'TM', (SELECT object_id FROM demo_x_obj WHERE object_name = 'JOB_HISTORY'),
                 0, 3, 0, 405, 0
UNION ALL SELECT 24, 'TX', 5 * 65536 + 21, 30411, 6, 0, 405, 0
UNION ALL SELECT 72, 'TM', (SELECT object_id FROM demo_x_obj WHERE object_name = 'JOB_HISTORY'),
                 0, 3, 0, 7310, 0
UNION ALL SELECT 72, 'TX', 9 * 65536 + 30, 5542, 6, 0, 7310, 0
-- Every user session holds the edition lock of ORA$BASE.
UNION ALL SELECT s.sid, 'AE', 100, 0, 4, 0,
                 CAST(((SELECT now FROM demo_x_env) - s.logon_time) * 86400 AS INTEGER), 0
            FROM "demo_v$session" s WHERE s.type = 'USER';

INSERT INTO "demo_v$lock" (addr, kaddr, sid, type, id1, id2, lmode, request, ctime, block, con_id)
SELECT printf('00000000A4%06X', 2621440 + l.n * 72),
       printf('00000000A4%06X', 2621440 + l.n * 72 + 24),
       l.sid, l.type, l.id1, l.id2, l.lmode, l.request, l.ctime, l.block, 0
  FROM demo_x_lock l ORDER BY l.n;

UPDATE "demo_v$session"
   SET lockwait = (SELECT kaddr FROM "demo_v$lock" l
                    WHERE l.sid = "demo_v$session".sid AND l.request > 0)
 WHERE sid IN (SELECT sid FROM demo_x_lock WHERE request > 0);

-- A session with a TM lock has the object locked; without a transaction of its own (a waiter
-- that has changed nothing yet) its transaction numbers are zero.
INSERT INTO "demo_v$locked_object" (xidusn, xidslot, xidsqn, object_id, session_id,
                                    oracle_username, os_user_name, process, locked_mode, con_id)
SELECT coalesce(t.usn, 0), coalesce(t.slot, 0), coalesce(t.sqn, 0), l.id1, l.sid, s.username,
       s.osuser, s.process, l.lmode, 0
  FROM demo_x_lock l
  JOIN "demo_v$session" s ON s.sid = l.sid
  LEFT JOIN demo_x_tx t ON t.sid = l.sid
 WHERE l.type = 'TM'
 ORDER BY l.sid, l.id1;

-- ---------------------------------------------------------------------------------------------
-- Open cursors: what each session has open or cached, with its statement's parent cursor.
-- ---------------------------------------------------------------------------------------------

WITH c (sid, sql_id, cursor_type, n) AS (VALUES
        (24, '3uw4tw841tfw7', 'OPEN-PL/SQL', 0), (24, '14svkn1adnvxd', 'OPEN-RECURSIVE', 1),
        (28, '6sw67j3uvhk4r', 'SESSION CURSOR CACHED', 0),
        (28, 'fp9jwb67vu32k', 'SESSION CURSOR CACHED', 1),
        (29, 'fp9jwb67vu32k', 'OPEN', 0),
        (35, 'dyk4dprp70d74', 'OPEN', 0), (35, '5qgz1p0cut7mx', 'PL/SQL CURSOR CACHED', 1),
        (35, '5w5f39jcwb5nv', 'SESSION CURSOR CACHED', 2),
        (37, '7ryz6qnvnq8zc', 'OPEN', 0), (37, 'dyk4dprp70d74', 'SESSION CURSOR CACHED', 1),
        (41, 'c089tu8jujvmf', 'OPEN', 0), (41, 'dyk4dprp70d74', 'SESSION CURSOR CACHED', 1),
        (41, '5w5f39jcwb5nv', 'SESSION CURSOR CACHED', 2),
        (44, '0pgmd8jthg9hz', 'OPEN', 0),
        (47, '428jdt13kyzvm', 'OPEN', 0), (47, '887kss54q4fdd', 'OPEN', 1),
        (47, 'bc2yc6k00804h', 'SESSION CURSOR CACHED', 2),
        (47, '16ddb74czy1pa', 'SESSION CURSOR CACHED', 3),
        (49, '9f1xwuqnya80x', 'OPEN', 0), (49, '1tu69gj3adbd7', 'SESSION CURSOR CACHED', 1),
        (50, '0pgmd8jthg9hz', 'OPEN', 0), (50, 'bc2yc6k00804h', 'SESSION CURSOR CACHED', 1),
        (53, '135ph24tq2dv0', 'OPEN', 0), (53, 'bc2yc6k00804h', 'SESSION CURSOR CACHED', 1),
        (53, '16ddb74czy1pa', 'SESSION CURSOR CACHED', 2),
        (55, '8186s5aa3uh1b', 'OPEN', 0),
        (56, '1tu69gj3adbd7', 'OPEN', 0),
        (58, '92gu9sqkpsqfk', 'OPEN', 0), (58, 'dyk4dprp70d74', 'SESSION CURSOR CACHED', 1),
        (58, '5qgz1p0cut7mx', 'PL/SQL CURSOR CACHED', 2),
        (60, '79z9fuy0puhtj', 'OPEN', 0), (60, 'ftmvwbpsvxvqa', 'OPEN', 1),
        (60, 'dyk4dprp70d74', 'SESSION CURSOR CACHED', 2),
        (60, '5w5f39jcwb5nv', 'SESSION CURSOR CACHED', 3),
        (62, '8186s5aa3uh1b', 'OPEN', 0),
        (64, '2cb7cag4g20cw', 'OPEN', 0), (66, '2cb7cag4g20cw', 'OPEN', 0),
        (70, '1bwmg3bxp2z2a', 'OPEN', 0), (70, '16ddb74czy1pa', 'SESSION CURSOR CACHED', 1),
        (72, 'ba44as02wzppf', 'OPEN', 0), (72, '9f1xwuqnya80x', 'SESSION CURSOR CACHED', 1),
        (75, 'fp9jwb67vu32k', 'OPEN', 0), (75, 'dyk4dprp70d74', 'SESSION CURSOR CACHED', 1),
        (78, '16ddb74czy1pa', 'OPEN', 0), (78, 'bc2yc6k00804h', 'SESSION CURSOR CACHED', 1),
        (80, '0vzuat4f9b8mp', 'OPEN', 0), (80, 'dyk4dprp70d74', 'SESSION CURSOR CACHED', 1),
        (83, '428jdt13kyzvm', 'OPEN', 0), (83, '16ddb74czy1pa', 'SESSION CURSOR CACHED', 1),
        (88, '16ddb74czy1pa', 'OPEN', 0), (88, 'bc2yc6k00804h', 'SESSION CURSOR CACHED', 1),
        (91, '1tu69gj3adbd7', 'OPEN', 0), (91, '9f1xwuqnya80x', 'SESSION CURSOR CACHED', 1)
)
INSERT INTO "demo_v$open_cursor" (saddr, sid, user_name, address, hash_value, sql_id, sql_text,
                                  last_sql_active_time, sql_exec_id, cursor_type,
                                  child_address, con_id)
SELECT s.saddr, s.sid, s.username, q.address, q.hash_value, q.sql_id,
       substr(replace(q.sql_text, char(10), ' '), 1, 60),
       (SELECT now FROM demo_x_env) - (s.last_call_et + c.n * 37) / 86400.0,
       CASE WHEN c.cursor_type LIKE 'OPEN%' THEN 16777216 + s.sid * 13 END,
       c.cursor_type, q.child_address, 0
  FROM c
  JOIN "demo_v$session" s ON s.sid = c.sid
  JOIN "demo_v$sql" q ON q.sql_id = c.sql_id AND q.child_number = 0
 ORDER BY c.sid, c.n;

-- How many sessions have each child open, and how many run it now.
UPDATE "demo_v$sql"
   SET users_opening = (SELECT count(DISTINCT o.sid) FROM "demo_v$open_cursor" o
                         WHERE o.sql_id = "demo_v$sql".sql_id AND o.cursor_type LIKE 'OPEN%'
                           AND o.child_address = "demo_v$sql".child_address),
       users_executing = (SELECT count(*) FROM "demo_v$session" s
                           WHERE s.sql_id = "demo_v$sql".sql_id AND s.status = 'ACTIVE'
                             AND coalesce(s.sql_child_number, 0) = "demo_v$sql".child_number);

-- Parent cursors: the children summed up.
INSERT INTO "demo_v$sqlarea" (
    sql_text, sql_fulltext, sql_id, sharable_mem, persistent_mem, runtime_mem, sorts,
    version_count, loaded_versions, open_versions, users_opening, fetches, executions,
    px_servers_executions, end_of_fetch_count, users_executing, loads, first_load_time,
    invalidations, parse_calls, disk_reads, direct_writes, direct_reads, buffer_gets,
    application_wait_time, concurrency_wait_time, cluster_wait_time, user_io_wait_time,
    plsql_exec_time, java_exec_time, rows_processed, command_type, optimizer_mode,
    optimizer_cost, optimizer_env, optimizer_env_hash_value, parsing_user_id,
    parsing_schema_id, parsing_schema_name, kept_versions, address, hash_value, old_hash_value,
    plan_hash_value, full_plan_hash_value, module, module_hash, action, action_hash,
    serializable_aborts, outline_category, cpu_time, elapsed_time, outline_sid,
    last_active_child_address, remote, object_status, literal_hash_value, last_load_time,
    is_obsolete, is_bind_sensitive, is_bind_aware, child_latch, sql_profile, sql_patch,
    sql_plan_baseline, program_id, "PROGRAM_LINE#", exact_matching_signature,
    force_matching_signature, last_active_time, bind_data, typecheck_mem,
    io_cell_offload_eligible_bytes, io_interconnect_bytes, physical_read_requests,
    physical_read_bytes, physical_write_requests, physical_write_bytes,
    optimized_phy_read_requests, locked_total, pinned_total, io_cell_uncompressed_bytes,
    io_cell_offload_returned_bytes, con_id, is_reoptimizable, is_resolved_adaptive_plan)
SELECT min(sql_text), min(sql_fulltext), sql_id, sum(sharable_mem), sum(persistent_mem),
       sum(runtime_mem), sum(sorts), count(*), sum(loaded_versions), sum(open_versions),
       sum(users_opening), sum(fetches), sum(executions), sum(px_servers_executions),
       sum(end_of_fetch_count), sum(users_executing), sum(loads), min(first_load_time),
       sum(invalidations), sum(parse_calls), sum(disk_reads), sum(direct_writes),
       sum(direct_reads), sum(buffer_gets), sum(application_wait_time),
       sum(concurrency_wait_time), sum(cluster_wait_time), sum(user_io_wait_time),
       sum(plsql_exec_time), sum(java_exec_time), sum(rows_processed), min(command_type),
       min(optimizer_mode), min(optimizer_cost), min(optimizer_env),
       min(optimizer_env_hash_value), min(parsing_user_id), min(parsing_schema_id),
       min(parsing_schema_name), sum(kept_versions), min(address), min(hash_value),
       min(old_hash_value), min(plan_hash_value), min(full_plan_hash_value), min(module),
       min(module_hash), min(action), min(action_hash), sum(serializable_aborts), NULL,
       sum(cpu_time), sum(elapsed_time), NULL, max(child_address), 'N', 'VALID', 0,
       julianday(replace(max(last_load_time), '/', ' ')), 'N', max(is_bind_sensitive),
       max(is_bind_aware), min(child_latch), NULL, NULL, NULL, 0, 0,
       min(exact_matching_signature), min(force_matching_signature), max(last_active_time),
       NULL, 0, 0, sum(io_interconnect_bytes), sum(physical_read_requests),
       sum(physical_read_bytes), 0, 0, 0, sum(locked_total), sum(pinned_total), 0, 0, 0, 'N',
       NULL
  FROM "demo_v$sql"
 GROUP BY sql_id
 ORDER BY min(address);

-- Statement texts in pieces of 64 characters, line breaks kept, as the console reads them
-- back (by SQL_ID, or by ADDRESS and HASH_VALUE, in PIECE order).
INSERT INTO "demo_v$sqltext_with_newlines" (address, hash_value, sql_id, command_type, piece,
                                            sql_text, con_id)
WITH RECURSIVE piece (sql_id, n) AS (
    SELECT sql_id, 0 FROM "demo_v$sqlarea"
    UNION ALL
    SELECT p.sql_id, p.n + 1 FROM piece p
      JOIN "demo_v$sqlarea" a ON a.sql_id = p.sql_id
     WHERE (p.n + 1) * 64 < length(a.sql_fulltext)
)
SELECT a.address, a.hash_value, a.sql_id, a.command_type, p.n,
       substr(a.sql_fulltext, p.n * 64 + 1, 64), 0
  FROM piece p JOIN "demo_v$sqlarea" a ON a.sql_id = p.sql_id
 ORDER BY a.address, p.n;

-- ---------------------------------------------------------------------------------------------
-- I/O per session, grown with its work
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$sess_io" (sid, block_gets, consistent_gets, physical_reads, block_changes,
                              consistent_changes, optimized_physical_reads, con_id)
SELECT sid,
       work * 151 + sid * 7,
       work * work * 613 + work * 1290 + sid * 11,
       work * work * 9 + work * 17 + CASE WHEN sid IN (24, 50, 80) THEN 41000 ELSE 0 END,
       work * 97 + CASE WHEN sid = 24 THEN 15800 ELSE 0 END,
       work * 3, 0, 0
  FROM demo_x_sess ORDER BY sid;

-- ---------------------------------------------------------------------------------------------
-- Statistics: a representative set of names. CLASS: 1 user, 2 redo, 4 enqueue, 8 cache,
-- 16 OS, 32 parallel server, 64 SQL, 128 debug.
-- ---------------------------------------------------------------------------------------------

INSERT INTO "demo_v$statname" ("STATISTIC#", name, class, stat_id, display_name, con_id)
WITH s (name, class) AS (VALUES
    ('logons cumulative', 1), ('logons current', 1), ('opened cursors cumulative', 1),
    ('opened cursors current', 1), ('user commits', 1), ('user rollbacks', 1),
    ('user calls', 1), ('recursive calls', 1), ('recursive cpu usage', 1),
    ('session logical reads', 1), ('session stored procedure space', 1),
    ('CPU used when call started', 128), ('CPU used by this session', 1), ('DB time', 1),
    ('cluster wait time', 1), ('concurrency wait time', 1), ('application wait time', 1),
    ('user I/O wait time', 1), ('scheduler wait time', 1), ('non-idle wait time', 1),
    ('non-idle wait count', 1), ('session connect time', 1),
    ('process last non-idle time', 128), ('session uga memory', 1),
    ('session uga memory max', 1), ('messages sent', 128), ('messages received', 128),
    ('background timeouts', 128), ('session pga memory', 1), ('session pga memory max', 1),
    ('enqueue timeouts', 4), ('enqueue waits', 4), ('enqueue deadlocks', 4),
    ('enqueue requests', 4), ('enqueue conversions', 4), ('enqueue releases', 4),
    ('physical read total IO requests', 8), ('physical read total multi block requests', 8),
    ('physical read total bytes', 8), ('physical write total IO requests', 8),
    ('physical write total multi block requests', 8), ('physical write total bytes', 8),
    ('db block gets', 8), ('db block gets from cache', 8), ('consistent gets', 8),
    ('consistent gets from cache', 8), ('physical reads', 8), ('physical reads cache', 8),
    ('physical read IO requests', 8), ('physical read bytes', 8), ('db block changes', 8),
    ('consistent changes', 8), ('physical writes', 8), ('physical writes direct', 8),
    ('physical writes from cache', 8), ('physical write IO requests', 8),
    ('physical write bytes', 8), ('free buffer requested', 8),
    ('dirty buffers inspected', 8), ('hot buffers moved to head of LRU', 8),
    ('free buffer inspected', 8), ('physical reads direct', 8),
    ('physical reads direct temporary tablespace', 8), ('no work - consistent read gets', 8),
    ('cleanouts only - consistent read gets', 8),
    ('immediate (CR) block cleanout applications', 8), ('commit cleanouts', 8),
    ('shared hash latch upgrades - no wait', 8), ('buffer is pinned count', 72),
    ('buffer is not pinned count', 72), ('redo entries', 2), ('redo size', 2),
    ('redo synch writes', 2), ('redo synch time', 2), ('redo writes', 2),
    ('redo blocks written', 2), ('redo write time', 2), ('redo log space requests', 2),
    ('undo change vector size', 128),
    ('data blocks consistent reads - undo records applied', 128),
    ('rollback changes - undo records applied', 128), ('transaction rollbacks', 128),
    ('calls to kcmgcs', 128), ('calls to get snapshot scn: kcmgss', 128),
    ('temp space allocated (bytes)', 8), ('table scans (short tables)', 64),
    ('table scans (long tables)', 64), ('table scan rows gotten', 64),
    ('table scan blocks gotten', 64), ('table fetch by rowid', 64),
    ('table fetch continued row', 64), ('index fetch by key', 64),
    ('index scans kdiixs1', 64), ('leaf node splits', 128), ('branch node splits', 128),
    ('sorts (memory)', 64), ('sorts (disk)', 64), ('sorts (rows)', 64),
    ('session cursor cache hits', 64), ('session cursor cache count', 64),
    ('cursor authentications', 128), ('parse time cpu', 64), ('parse time elapsed', 64),
    ('parse count (total)', 64), ('parse count (hard)', 64), ('parse count (failures)', 64),
    ('execute count', 64), ('bytes sent via SQL*Net to client', 1),
    ('bytes received via SQL*Net from client', 1), ('SQL*Net roundtrips to/from client', 1),
    ('bytes sent via SQL*Net to dblink', 1), ('bytes received via SQL*Net from dblink', 1),
    ('SQL*Net roundtrips to/from dblink', 1), ('workarea executions - optimal', 64),
    ('workarea executions - onepass', 64), ('workarea executions - multipass', 64),
    ('workarea memory allocated', 64), ('queries parallelized', 32),
    ('DML statements parallelized', 32), ('PX local messages sent', 32),
    ('OS User time used', 16), ('OS System time used', 16))
SELECT row_number() OVER () - 1, name, class,
       (row_number() OVER () * 2654435761 + length(name) * 40503) % 4294967296, name, 0
  FROM s;

-- Every session has every statistic. Values follow the session's I/O and work, so the
-- statistics page agrees with the I/O and memory columns of the other views.
INSERT INTO "demo_v$sesstat" (sid, "STATISTIC#", value, con_id)
SELECT s.sid, n."STATISTIC#",
       CASE n.name
           WHEN 'logons cumulative' THEN 1
           WHEN 'logons current' THEN 1
           WHEN 'opened cursors cumulative' THEN s.work * 12 + 20
           WHEN 'opened cursors current' THEN
               (SELECT count(*) FROM "demo_v$open_cursor" o
                 WHERE o.sid = s.sid AND o.cursor_type LIKE 'OPEN%')
           WHEN 'user commits' THEN CASE WHEN s.username IS NULL THEN 0 ELSE s.work * 3 END
           WHEN 'user rollbacks' THEN s.work / 10
           WHEN 'user calls' THEN CASE WHEN s.username IS NULL THEN 0 ELSE s.work * 40 + 10 END
           WHEN 'recursive calls' THEN s.work * 90 + 200
           WHEN 'session logical reads' THEN i.block_gets + i.consistent_gets
           WHEN 'CPU used when call started' THEN s.work * 37
           WHEN 'CPU used by this session' THEN s.work * 37 + s.sid % 5
           WHEN 'DB time' THEN s.work * 52 + s.seconds_in_wait * (s.blocker IS NOT NULL) * 100
           WHEN 'application wait time' THEN
               CASE WHEN s.blocker IS NOT NULL THEN s.seconds_in_wait * 100 ELSE 0 END
           WHEN 'user I/O wait time' THEN i.physical_reads / 4
           WHEN 'non-idle wait count' THEN i.physical_reads + s.work * 3
           WHEN 'non-idle wait time' THEN i.physical_reads / 4 + s.work
           WHEN 'session uga memory' THEN 154624 + s.work * 4096
           WHEN 'session uga memory max' THEN 285560 + s.work * 6144
           WHEN 'session pga memory' THEN p.pga_used_mem
           WHEN 'session pga memory max' THEN p.pga_max_mem
           WHEN 'messages sent' THEN
               CASE WHEN s.username IS NULL THEN s.work * 1211 ELSE s.work * 2 END
           WHEN 'messages received' THEN
               CASE WHEN s.username IS NULL THEN s.work * 977 ELSE 0 END
           WHEN 'background timeouts' THEN
               CASE WHEN s.username IS NULL THEN 38000 + s.sid * 7 ELSE 0 END
           WHEN 'enqueue requests' THEN s.work * 9 + 4
           WHEN 'enqueue releases' THEN s.work * 9 + 2
           WHEN 'enqueue waits' THEN CASE WHEN s.blocker IS NOT NULL THEN 1 ELSE 0 END
           WHEN 'physical read total IO requests' THEN i.physical_reads * 9 / 10
           WHEN 'physical read total multi block requests' THEN i.physical_reads / 40
           WHEN 'physical read total bytes' THEN i.physical_reads * 8192
           WHEN 'physical write total IO requests' THEN
               CASE WHEN s.pname IN ('DBW0', 'LGWR', 'CKPT') THEN s.work * 4100 ELSE 0 END
           WHEN 'physical write total bytes' THEN
               CASE WHEN s.pname IN ('DBW0', 'LGWR', 'CKPT') THEN s.work * 4100 * 16384 ELSE 0 END
           WHEN 'db block gets' THEN i.block_gets
           WHEN 'db block gets from cache' THEN i.block_gets
           WHEN 'consistent gets' THEN i.consistent_gets
           WHEN 'consistent gets from cache' THEN i.consistent_gets
           WHEN 'physical reads' THEN i.physical_reads
           WHEN 'physical reads cache' THEN
               i.physical_reads - CASE WHEN s.sid = 80 THEN 41000 ELSE 0 END
           WHEN 'physical reads direct' THEN CASE WHEN s.sid = 80 THEN 41000 ELSE 0 END
           WHEN 'physical read IO requests' THEN i.physical_reads * 9 / 10
           WHEN 'physical read bytes' THEN i.physical_reads * 8192
           WHEN 'db block changes' THEN i.block_changes
           WHEN 'consistent changes' THEN i.consistent_changes
           WHEN 'physical writes' THEN CASE WHEN s.pname = 'DBW0' THEN s.work * 5200 ELSE 0 END
           WHEN 'physical writes from cache' THEN
               CASE WHEN s.pname = 'DBW0' THEN s.work * 5200 ELSE 0 END
           WHEN 'free buffer requested' THEN i.physical_reads + i.block_changes / 10
           WHEN 'redo entries' THEN i.block_changes
           WHEN 'redo size' THEN i.block_changes * 312
           WHEN 'redo synch writes' THEN CASE WHEN s.username IS NULL THEN 0 ELSE s.work * 3 END
           WHEN 'redo writes' THEN CASE WHEN s.pname = 'LGWR' THEN 118000 ELSE 0 END
           WHEN 'redo blocks written' THEN CASE WHEN s.pname = 'LGWR' THEN 1630000 ELSE 0 END
           WHEN 'undo change vector size' THEN i.block_changes * 104
           WHEN 'calls to get snapshot scn: kcmgss' THEN s.work * 140 + 30
           WHEN 'table scans (short tables)' THEN s.work * 6
           WHEN 'table scans (long tables)' THEN
               CASE WHEN s.sid IN (24, 80, 70) THEN s.work / 5 ELSE 0 END
           WHEN 'table scan rows gotten' THEN i.consistent_gets * 3
           WHEN 'table scan blocks gotten' THEN i.consistent_gets / 4
           WHEN 'table fetch by rowid' THEN i.consistent_gets / 3
           WHEN 'index fetch by key' THEN i.consistent_gets / 9
           WHEN 'index scans kdiixs1' THEN i.consistent_gets / 14
           WHEN 'sorts (memory)' THEN s.work * 2
           WHEN 'sorts (rows)' THEN s.work * 310
           WHEN 'session cursor cache hits' THEN s.work * 10
           WHEN 'session cursor cache count' THEN
               (SELECT count(*) FROM "demo_v$open_cursor" o
                 WHERE o.sid = s.sid AND o.cursor_type LIKE '%CACHED')
           WHEN 'parse count (total)' THEN s.work * 10 + 5
           WHEN 'parse count (hard)' THEN s.work / 2 + 1
           WHEN 'parse time cpu' THEN s.work / 3
           WHEN 'parse time elapsed' THEN s.work / 2
           WHEN 'execute count' THEN s.work * 14 + 8
           WHEN 'bytes sent via SQL*Net to client' THEN
               CASE WHEN s.username IS NULL THEN 0 ELSE (s.work * 40 + 10) * 183 END
           WHEN 'bytes received via SQL*Net from client' THEN
               CASE WHEN s.username IS NULL THEN 0 ELSE (s.work * 40 + 10) * 241 END
           WHEN 'SQL*Net roundtrips to/from client' THEN
               CASE WHEN s.username IS NULL THEN 0 ELSE s.work * 40 + 11 END
           WHEN 'workarea executions - optimal' THEN s.work * 2
           WHEN 'workarea memory allocated' THEN
               CASE WHEN s.status = 'ACTIVE' THEN s.work * 64 ELSE 0 END
           WHEN 'OS User time used' THEN 0
           ELSE 0 END,
       0
  FROM demo_x_sess s
  JOIN "demo_v$sess_io" i ON i.sid = s.sid
  JOIN "demo_v$session" ss ON ss.sid = s.sid
  JOIN "demo_v$process" p ON p.addr = ss.paddr
 CROSS JOIN "demo_v$statname" n
 ORDER BY s.sid, n."STATISTIC#";

-- Each session's own statistics; the view shows a session only its rows.
INSERT INTO "demo_v$mystat" (sid, "STATISTIC#", value, con_id)
SELECT sid, "STATISTIC#", value, con_id FROM "demo_v$sesstat" ORDER BY sid, "STATISTIC#";

-- ---------------------------------------------------------------------------------------------
-- Wait totals per session since logon. Times in hundredths of a second.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_sess_event (sid INTEGER, event TEXT, total_waits INTEGER,
                                     total_timeouts INTEGER, time_waited INTEGER,
                                     max_wait INTEGER);

INSERT INTO demo_x_sess_event
-- Background processes sleep in their idle event about every three seconds.
SELECT s.sid, s.event,
       CAST(((SELECT now FROM demo_x_env) - (SELECT startup FROM demo_x_env)) * 28800 AS INTEGER)
           + s.sid * 13,
       CAST(((SELECT now FROM demo_x_env) - (SELECT startup FROM demo_x_env)) * 27000 AS INTEGER),
       CAST(((SELECT now FROM demo_x_env) - (SELECT startup FROM demo_x_env)) * 8640000 AS INTEGER)
           - s.work * 400,
       CASE WHEN s.event = 'smon timer' THEN 30000 ELSE 300 + s.sid END
  FROM demo_x_sess s WHERE s.username IS NULL
UNION ALL
SELECT s.sid, w.event, s.work * w.per_work, 0, s.work * w.per_work * w.avg_cs / 100, w.max_cs
  FROM demo_x_sess s
  JOIN (SELECT 'DBW0' AS pname, 'db file parallel write' AS event, 310 AS per_work,
               41 AS avg_cs, 52 AS max_cs
        UNION ALL SELECT 'LGWR', 'log file parallel write', 2100, 9, 31
        UNION ALL SELECT 'CKPT', 'control file parallel write', 390, 62, 48
        UNION ALL SELECT 'MMON', 'control file sequential read', 180, 3, 12
        UNION ALL SELECT 'SMON', 'db file sequential read', 14, 48, 9) w
    ON w.pname = s.pname
UNION ALL
-- User sessions: network round trips, reads, commits, and what each waits on now.
SELECT s.sid, 'SQL*Net message to client', s.work * 40 + 11, 0, s.work / 20, 1
  FROM demo_x_sess s WHERE s.username IS NOT NULL
UNION ALL
SELECT s.sid, 'SQL*Net message from client', s.work * 40 + 10, 0,
       s.work * 4100 + CASE WHEN s.event = 'SQL*Net message from client'
                            THEN s.seconds_in_wait * 100 ELSE 0 END,
       CASE WHEN s.event = 'SQL*Net message from client' THEN s.seconds_in_wait * 100
            ELSE 6000 + s.sid * 17 END
  FROM demo_x_sess s WHERE s.username IS NOT NULL
UNION ALL
SELECT s.sid, 'Disk file operations I/O', 2 + s.sid % 4, 0, 1, 1
  FROM demo_x_sess s WHERE s.username IS NOT NULL
UNION ALL
SELECT s.sid, 'db file sequential read', i.physical_reads * 9 / 10, 0,
       i.physical_reads * 9 / 10 * 6 / 10, 22 + s.sid % 9
  FROM demo_x_sess s JOIN "demo_v$sess_io" i ON i.sid = s.sid
 WHERE s.username IS NOT NULL AND i.physical_reads > 0
UNION ALL
SELECT s.sid, 'db file scattered read', i.physical_reads / 40, 0, i.physical_reads / 40 * 2,
       31 + s.sid % 7
  FROM demo_x_sess s JOIN "demo_v$sess_io" i ON i.sid = s.sid
 WHERE s.username IS NOT NULL AND s.work >= 30
UNION ALL
SELECT s.sid, 'log file sync', s.work * 3, 0, s.work * 3 / 2 + 1, 8
  FROM demo_x_sess s WHERE s.username IS NOT NULL AND s.work >= 20
UNION ALL
SELECT s.sid, 'enq: TX - row lock contention', s.seconds_in_wait / 3 + 1, s.seconds_in_wait / 3,
       s.seconds_in_wait * 100, s.seconds_in_wait * 100
  FROM demo_x_sess s WHERE s.blocker IS NOT NULL
UNION ALL
SELECT s.sid, s.event, 7, 0, 3, 1
  FROM demo_x_sess s WHERE s.event IN ('latch: shared pool', 'direct path read');

INSERT INTO "demo_v$session_event" (sid, event, total_waits, total_timeouts, time_waited,
                                    average_wait, max_wait, time_waited_micro, event_id,
                                    wait_class_id, "WAIT_CLASS#", wait_class, con_id)
SELECT x.sid, x.event, x.total_waits, x.total_timeouts, x.time_waited,
       round(x.time_waited * 1.0 / max(x.total_waits, 1), 2), x.max_wait,
       x.time_waited * 10000 + x.sid * 317 % 10000, v.event_id, c.class_id, c.class_no,
       v.wait_class, 0
  FROM demo_x_sess_event x
  JOIN demo_x_event v ON v.event = x.event
  JOIN demo_x_wait_class c ON c.wait_class = v.wait_class
 WHERE x.total_waits > 0
 ORDER BY x.sid, x.event;

DROP TABLE demo_x_sess_event;
DROP TABLE demo_x_lock;
DROP TABLE demo_x_tx;
DROP TABLE demo_x_obj;
DROP TABLE demo_x_sql;
DROP TABLE demo_x_sess;
DROP TABLE demo_x_wait_class;
DROP TABLE demo_x_event;
DROP TABLE demo_x_env;
