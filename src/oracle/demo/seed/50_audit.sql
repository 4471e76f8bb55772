-- Auditing in the demo instance: the action codes, the audit options in force, and a week of
-- audit records in SYS.AUD$.
--
-- The DBA_AUDIT_* views are defined over demo_aud$ here, as the server defines them over
-- SYS.AUD$, instead of holding copies: a record written to or deleted from AUD$ (the console
-- deletes with "DELETE FROM sys.aud$ WHERE sessionid = :1 AND entryid = :2") shows in, or
-- leaves, every view at once. A record keeps its local time in TIMESTAMP# and the same moment
-- in UTC in NTIMESTAMP#; the views show the local time. Columns the views pass through stay
-- plain column references, so their declared types (DATE, RAW) reach the engine.

-- ---------------------------------------------------------------------------------------------
-- Action codes (also V$SESSION.COMMAND and V$SQL.COMMAND_TYPE)
-- ---------------------------------------------------------------------------------------------

INSERT INTO demo_audit_actions (action, name) VALUES
    (0, 'UNKNOWN'), (1, 'CREATE TABLE'), (2, 'INSERT'), (3, 'SELECT'), (4, 'CREATE CLUSTER'),
    (5, 'ALTER CLUSTER'), (6, 'UPDATE'), (7, 'DELETE'), (8, 'DROP CLUSTER'),
    (9, 'CREATE INDEX'), (10, 'DROP INDEX'), (11, 'ALTER INDEX'), (12, 'DROP TABLE'),
    (13, 'CREATE SEQUENCE'), (14, 'ALTER SEQUENCE'), (15, 'ALTER TABLE'),
    (16, 'DROP SEQUENCE'), (17, 'GRANT OBJECT'), (18, 'REVOKE OBJECT'),
    (19, 'CREATE SYNONYM'), (20, 'DROP SYNONYM'), (21, 'CREATE VIEW'), (22, 'DROP VIEW'),
    (23, 'VALIDATE INDEX'), (24, 'CREATE PROCEDURE'), (25, 'ALTER PROCEDURE'), (26, 'LOCK'),
    (27, 'NO-OP'), (28, 'RENAME'), (29, 'COMMENT'), (30, 'AUDIT OBJECT'),
    (31, 'NOAUDIT OBJECT'), (32, 'CREATE DATABASE LINK'), (33, 'DROP DATABASE LINK'),
    (34, 'CREATE DATABASE'), (35, 'ALTER DATABASE'), (36, 'CREATE ROLLBACK SEG'),
    (37, 'ALTER ROLLBACK SEG'), (38, 'DROP ROLLBACK SEG'), (39, 'CREATE TABLESPACE'),
    (40, 'ALTER TABLESPACE'), (41, 'DROP TABLESPACE'), (42, 'ALTER SESSION'),
    (43, 'ALTER USER'), (44, 'COMMIT'), (45, 'ROLLBACK'), (46, 'SAVEPOINT'),
    (47, 'PL/SQL EXECUTE'), (48, 'SET TRANSACTION'), (49, 'ALTER SYSTEM'), (50, 'EXPLAIN'),
    (51, 'CREATE USER'), (52, 'CREATE ROLE'), (53, 'DROP USER'), (54, 'DROP ROLE'),
    (55, 'SET ROLE'), (56, 'CREATE SCHEMA'), (57, 'CREATE CONTROL FILE'),
    (59, 'CREATE TRIGGER'), (60, 'ALTER TRIGGER'), (61, 'DROP TRIGGER'),
    (62, 'ANALYZE TABLE'), (63, 'ANALYZE INDEX'), (64, 'ANALYZE CLUSTER'),
    (65, 'CREATE PROFILE'), (66, 'DROP PROFILE'), (67, 'ALTER PROFILE'),
    (68, 'DROP PROCEDURE'), (70, 'ALTER RESOURCE COST'),
    (71, 'CREATE MATERIALIZED VIEW LOG'), (72, 'ALTER MATERIALIZED VIEW LOG'),
    (73, 'DROP MATERIALIZED VIEW LOG'), (74, 'CREATE MATERIALIZED VIEW'),
    (75, 'ALTER MATERIALIZED VIEW'), (76, 'DROP MATERIALIZED VIEW'), (77, 'CREATE TYPE'),
    (78, 'DROP TYPE'), (79, 'ALTER ROLE'), (80, 'ALTER TYPE'), (81, 'CREATE TYPE BODY'),
    (82, 'ALTER TYPE BODY'), (83, 'DROP TYPE BODY'), (85, 'TRUNCATE TABLE'),
    (86, 'TRUNCATE CLUSTER'), (91, 'CREATE FUNCTION'), (92, 'ALTER FUNCTION'),
    (93, 'DROP FUNCTION'), (94, 'CREATE PACKAGE'), (95, 'ALTER PACKAGE'),
    (96, 'DROP PACKAGE'), (97, 'CREATE PACKAGE BODY'), (98, 'ALTER PACKAGE BODY'),
    (99, 'DROP PACKAGE BODY'), (100, 'LOGON'), (101, 'LOGOFF'), (102, 'LOGOFF BY CLEANUP'),
    (103, 'SESSION REC'), (104, 'SYSTEM AUDIT'), (105, 'SYSTEM NOAUDIT'),
    (106, 'AUDIT DEFAULT'), (107, 'NOAUDIT DEFAULT'), (108, 'SYSTEM GRANT'),
    (109, 'SYSTEM REVOKE'), (110, 'CREATE PUBLIC SYNONYM'), (111, 'DROP PUBLIC SYNONYM'),
    (112, 'CREATE PUBLIC DATABASE LINK'), (113, 'DROP PUBLIC DATABASE LINK'),
    (114, 'GRANT ROLE'), (115, 'REVOKE ROLE'), (116, 'EXECUTE PROCEDURE'),
    (117, 'USER COMMENT'), (118, 'ENABLE TRIGGER'), (119, 'DISABLE TRIGGER'),
    (120, 'ENABLE ALL TRIGGERS'), (121, 'DISABLE ALL TRIGGERS'), (122, 'NETWORK ERROR'),
    (123, 'EXECUTE TYPE'), (157, 'CREATE DIRECTORY'), (158, 'DROP DIRECTORY'),
    (159, 'CREATE LIBRARY'), (160, 'CREATE JAVA'), (161, 'ALTER JAVA'), (162, 'DROP JAVA'),
    (163, 'CREATE OPERATOR'), (164, 'CREATE INDEXTYPE'), (165, 'DROP INDEXTYPE'),
    (167, 'DROP OPERATOR'), (168, 'ASSOCIATE STATISTICS'), (169, 'DISASSOCIATE STATISTICS'),
    (170, 'CALL METHOD'), (171, 'CREATE SUMMARY'), (172, 'ALTER SUMMARY'),
    (173, 'DROP SUMMARY'), (174, 'CREATE DIMENSION'), (175, 'ALTER DIMENSION'),
    (176, 'DROP DIMENSION'), (177, 'CREATE CONTEXT'), (178, 'DROP CONTEXT'),
    (179, 'ALTER OUTLINE'), (180, 'CREATE OUTLINE'), (181, 'DROP OUTLINE'),
    (182, 'UPDATE INDEXES'), (183, 'ALTER OPERATOR'), (187, 'CREATE SPFILE'),
    (188, 'CREATE PFILE'), (189, 'UPSERT'), (190, 'CHANGE PASSWORD'),
    (191, 'UPDATE JOIN INDEX'), (192, 'ALTER SYNONYM'), (197, 'PURGE USER_RECYCLEBIN'),
    (198, 'PURGE DBA_RECYCLEBIN'), (199, 'PURGE TABLESPACE'), (200, 'PURGE TABLE'),
    (201, 'PURGE INDEX'), (202, 'UNDROP OBJECT'), (204, 'FLASHBACK DATABASE'),
    (205, 'FLASHBACK TABLE'), (206, 'CREATE RESTORE POINT'), (207, 'DROP RESTORE POINT'),
    (208, 'PROXY AUTHENTICATION ONLY'), (209, 'DECLARE REWRITE EQUIVALENCE'),
    (210, 'ALTER REWRITE EQUIVALENCE'), (211, 'DROP REWRITE EQUIVALENCE');

-- Statement audit options by number: an AUDIT or NOAUDIT record names its option through
-- this number, as a system grant record names its privilege through SYSTEM_PRIVILEGE_MAP.
CREATE TABLE demo_x_stmt_audit_option_map ("OPTION#" INTEGER PRIMARY KEY, name TEXT);
INSERT INTO demo_x_stmt_audit_option_map ("OPTION#", name) VALUES
    (3, 'ALTER SYSTEM'), (4, 'SYSTEM AUDIT'), (5, 'CREATE SESSION'), (6, 'ALTER SESSION'),
    (7, 'RESTRICTED SESSION'), (8, 'TABLESPACE'), (12, 'UNLIMITED TABLESPACE'),
    (15, 'ROLLBACK SEGMENT'), (17, 'USER'), (20, 'CREATE USER'), (21, 'BECOME USER'),
    (22, 'ALTER USER'), (23, 'DROP USER'), (24, 'TABLE'), (30, 'CREATE ANY TABLE'),
    (31, 'ALTER ANY TABLE'), (33, 'DROP ANY TABLE'), (40, 'CLUSTER'), (50, 'SYNONYM'),
    (54, 'PUBLIC SYNONYM'), (60, 'VIEW'), (70, 'SEQUENCE'), (80, 'DATABASE LINK'),
    (83, 'PUBLIC DATABASE LINK'), (85, 'CREATE PUBLIC DATABASE LINK'), (90, 'ROLE'),
    (92, 'ALTER DATABASE'), (100, 'INDEX'), (110, 'PROCEDURE'),
    (111, 'CREATE ANY PROCEDURE'), (112, 'ALTER ANY PROCEDURE'), (113, 'DROP ANY PROCEDURE'),
    (120, 'TRIGGER'), (130, 'PROFILE'), (131, 'ALTER PROFILE'), (132, 'DROP PROFILE'),
    (140, 'NOT EXISTS'), (150, 'SYSTEM GRANT'), (151, 'GRANT ANY PRIVILEGE'),
    (152, 'GRANT ANY ROLE'), (153, 'GRANT ANY OBJECT PRIVILEGE'), (160, 'TYPE'),
    (170, 'DIRECTORY'), (171, 'CREATE ANY LIBRARY'), (180, 'MATERIALIZED VIEW'),
    (190, 'DIMENSION'), (200, 'CONTEXT'), (210, 'EXEMPT ACCESS POLICY'),
    (220, 'CREATE ANY JOB'), (221, 'CREATE EXTERNAL JOB'), (230, 'ALTER SEQUENCE'),
    (231, 'ALTER TABLE'), (232, 'COMMENT TABLE'), (233, 'DELETE TABLE'),
    (234, 'EXECUTE PROCEDURE'), (235, 'GRANT DIRECTORY'), (236, 'GRANT PROCEDURE'),
    (237, 'GRANT SEQUENCE'), (238, 'GRANT TABLE'), (239, 'GRANT TYPE'),
    (240, 'INSERT TABLE'), (241, 'LOCK TABLE'), (242, 'SELECT SEQUENCE'),
    (243, 'SELECT TABLE'), (244, 'UPDATE TABLE');

-- ---------------------------------------------------------------------------------------------
-- Audit options in force: what a freshly created database audits, and a few options the
-- administrators added for the demonstration schemas.
-- ---------------------------------------------------------------------------------------------

WITH o (n, user_name, audit_option, success, failure, is_privilege) AS (VALUES
    (1, NULL, 'ALTER SYSTEM', 'BY ACCESS', 'BY ACCESS', 1),
    (2, NULL, 'SYSTEM AUDIT', 'BY ACCESS', 'BY ACCESS', 0),
    (3, NULL, 'CREATE SESSION', 'BY ACCESS', 'BY ACCESS', 1),
    (4, NULL, 'CREATE USER', 'BY ACCESS', 'BY ACCESS', 1),
    (5, NULL, 'ALTER USER', 'BY ACCESS', 'BY ACCESS', 1),
    (6, NULL, 'DROP USER', 'BY ACCESS', 'BY ACCESS', 1),
    (7, NULL, 'PUBLIC SYNONYM', 'BY ACCESS', 'BY ACCESS', 0),
    (8, NULL, 'DATABASE LINK', 'BY ACCESS', 'BY ACCESS', 0),
    (9, NULL, 'ROLE', 'BY ACCESS', 'BY ACCESS', 0),
    (10, NULL, 'PROFILE', 'BY ACCESS', 'BY ACCESS', 0),
    (11, NULL, 'CREATE ANY TABLE', 'BY ACCESS', 'BY ACCESS', 1),
    (12, NULL, 'ALTER ANY TABLE', 'BY ACCESS', 'BY ACCESS', 1),
    (13, NULL, 'DROP ANY TABLE', 'BY ACCESS', 'BY ACCESS', 1),
    (14, NULL, 'CREATE PUBLIC DATABASE LINK', 'BY ACCESS', 'BY ACCESS', 1),
    (15, NULL, 'GRANT ANY ROLE', 'BY ACCESS', 'BY ACCESS', 1),
    (16, NULL, 'SYSTEM GRANT', 'BY ACCESS', 'BY ACCESS', 0),
    (17, NULL, 'ALTER DATABASE', 'BY ACCESS', 'BY ACCESS', 1),
    (18, NULL, 'CREATE ANY PROCEDURE', 'BY ACCESS', 'BY ACCESS', 1),
    (19, NULL, 'ALTER ANY PROCEDURE', 'BY ACCESS', 'BY ACCESS', 1),
    (20, NULL, 'DROP ANY PROCEDURE', 'BY ACCESS', 'BY ACCESS', 1),
    (21, NULL, 'ALTER PROFILE', 'BY ACCESS', 'BY ACCESS', 1),
    (22, NULL, 'DROP PROFILE', 'BY ACCESS', 'BY ACCESS', 1),
    (23, NULL, 'GRANT ANY PRIVILEGE', 'BY ACCESS', 'BY ACCESS', 1),
    (24, NULL, 'CREATE ANY LIBRARY', 'BY ACCESS', 'BY ACCESS', 1),
    (25, NULL, 'EXEMPT ACCESS POLICY', 'BY ACCESS', 'BY ACCESS', 1),
    (26, NULL, 'GRANT ANY OBJECT PRIVILEGE', 'BY ACCESS', 'BY ACCESS', 1),
    (27, NULL, 'CREATE ANY JOB', 'BY ACCESS', 'BY ACCESS', 1),
    (28, NULL, 'CREATE EXTERNAL JOB', 'BY ACCESS', 'BY ACCESS', 1),
    (29, 'SCOTT', 'TABLE', 'BY SESSION', 'BY SESSION', 0),
    (30, 'HR', 'DELETE TABLE', 'NOT SET', 'BY ACCESS', 0),
    (31, 'HR', 'SELECT ANY TABLE', 'NOT SET', 'BY ACCESS', 1))
INSERT INTO demo_dba_stmt_audit_opts (user_name, proxy_name, audit_option, success, failure)
SELECT user_name, NULL, audit_option, success, failure FROM o ORDER BY n;

-- An option that is also a system privilege is a privilege option as well.
INSERT INTO demo_dba_priv_audit_opts (user_name, proxy_name, privilege, success, failure)
SELECT s.user_name, s.proxy_name, s.audit_option, s.success, s.failure
  FROM demo_dba_stmt_audit_opts s
 WHERE s.audit_option IN ('ALTER SYSTEM', 'CREATE SESSION', 'CREATE USER', 'ALTER USER',
                          'DROP USER', 'CREATE ANY TABLE', 'ALTER ANY TABLE', 'DROP ANY TABLE',
                          'CREATE PUBLIC DATABASE LINK', 'GRANT ANY ROLE', 'ALTER DATABASE',
                          'CREATE ANY PROCEDURE', 'ALTER ANY PROCEDURE', 'DROP ANY PROCEDURE',
                          'ALTER PROFILE', 'DROP PROFILE', 'GRANT ANY PRIVILEGE',
                          'CREATE ANY LIBRARY', 'EXEMPT ACCESS POLICY',
                          'GRANT ANY OBJECT PRIVILEGE', 'CREATE ANY JOB',
                          'CREATE EXTERNAL JOB', 'SELECT ANY TABLE')
 ORDER BY s.rowid;

-- Object options as success/failure pairs: "-" not audited, "S" by session, "A" by access.
INSERT INTO demo_dba_obj_audit_opts (owner, object_name, object_type, alt, aud, com, del, gra,
                                     ind, ins, loc, ren, sel, upd, ref, exe, cre, rea, wri, fbk)
VALUES
    ('SCOTT', 'EMP', 'TABLE', '-/-', '-/-', '-/-', 'A/A', '-/-', '-/-', 'S/S', '-/-', '-/-',
     '-/A', 'A/A', '-/-', '-/-', '-/-', '-/-', '-/-', '-/-'),
    ('HR', 'EMPLOYEES', 'TABLE', 'A/A', '-/-', '-/-', 'A/A', 'A/A', '-/-', 'A/A', '-/-', '-/-',
     '-/-', 'A/A', '-/-', '-/-', '-/-', '-/-', '-/-', '-/-'),
    ('HR', 'JOB_HISTORY', 'TABLE', '-/-', '-/-', '-/-', '-/-', '-/-', '-/-', '-/-', '-/-',
     '-/-', 'S/S', '-/-', '-/-', '-/-', '-/-', '-/-', '-/-', 'A/A'),
    ('SYS', 'AUD$', 'TABLE', 'A/A', 'A/A', 'A/A', 'A/A', 'A/A', 'A/A', 'A/A', 'A/A', 'A/A',
     'A/A', 'A/A', '-/-', '-/-', '-/-', '-/-', '-/-', 'A/A');

-- ---------------------------------------------------------------------------------------------
-- The audit trail: a week of sessions of the instance's users and what the audited ones did.
-- Each session has one session record (ENTRYID 1): LOGON while it lasts, turned into LOGOFF
-- when it ends; its audited statements follow with ENTRYID 2, 3, ... A failed logon leaves a
-- LOGON record with the error in RETURNCODE.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_aud_env AS
SELECT julianday('now', 'localtime') AS now,
       -- Local time minus UTC, in days: AUD$ keeps its precise time stamp in UTC.
       julianday('now', 'localtime') - julianday('now') AS tz,
       coalesce((SELECT dbid FROM "demo_v$database"), 1234567890) AS dbid,
       coalesce((SELECT current_scn FROM "demo_v$database"), 9735120) AS scn;

-- Past sessions, one every 50 minutes or so over the last seven days, from the places the
-- users really work at; every thirteenth logon mistypes the password, now and then a locked
-- account or somebody guessing names tries to get in.
CREATE TEMP TABLE demo_x_aud_sess (
    sessionid INTEGER PRIMARY KEY, userid TEXT, os_user TEXT, userhost TEXT, terminal TEXT,
    logon REAL, minutes INTEGER, returncode INTEGER, cleanup INTEGER, work INTEGER,
    process TEXT, live INTEGER
);

INSERT INTO demo_x_aud_sess
WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200),
w (i, k, userid, os_user, userhost, terminal) AS (
    SELECT i, i % 10,
           CASE WHEN i % 29 = 11 THEN 'ADMIN'
                WHEN i % 41 = 7 THEN 'LOCKED_USER'
                ELSE CASE i % 10 WHEN 4 THEN 'HR' WHEN 5 THEN 'HR' WHEN 6 THEN 'SYSTEM'
                                 WHEN 7 THEN 'DBSNMP' WHEN 9 THEN 'HR' ELSE 'SCOTT' END END,
           CASE i % 10 WHEN 6 THEN 'admin' WHEN 7 THEN 'oracle' WHEN 8 THEN 'petrov'
                       WHEN 9 THEN 'kuznetsova' ELSE 'tomcat' END,
           CASE i % 10 WHEN 4 THEN 'appsrv02' WHEN 5 THEN 'appsrv02' WHEN 6 THEN 'CORP\WS-0101'
                       WHEN 7 THEN 'mon01' WHEN 8 THEN 'CORP\WS-0117'
                       WHEN 9 THEN 'CORP\WS-0155' ELSE 'appsrv01' END,
           CASE i % 10 WHEN 6 THEN 'WS-0101' WHEN 8 THEN 'WS-0117' WHEN 9 THEN 'WS-0155'
                       ELSE 'unknown' END
      FROM n
)
SELECT 4200000 + w.i * 37, w.userid, w.os_user, w.userhost, w.terminal,
       e.now - 7 + w.i * (6.9 / 200) + ((w.i * 7919) % 100) / 4000.0,
       5 + (w.i * 37) % 240,
       CASE WHEN w.i % 29 = 11 OR w.i % 13 = 5 THEN 1017 WHEN w.i % 41 = 7 THEN 28000 ELSE 0 END,
       CASE WHEN w.i % 17 = 3 THEN 1 ELSE 0 END,
       w.i % 7 + 1,
       CASE WHEN w.userhost LIKE 'CORP\%' THEN (1000 + w.i * 211 % 8000) || ':'
                                              || (1000 + w.i * 37 % 8000)
            ELSE '1234' END,
       0
  FROM w CROSS JOIN demo_x_aud_env e;

-- The sessions that are still connected logged on under their AUDSID.
INSERT INTO demo_x_aud_sess
SELECT s.audsid, s.username, s.osuser, s.machine, s.terminal, s.logon_time, NULL, 0, 0, 3,
       s.process, 1
  FROM "demo_v$session" s
 WHERE s.type = 'USER' AND s.audsid > 0 AND s.username <> 'SYS';

-- A past session ends before now; a session still connected has no end.
UPDATE demo_x_aud_sess
   SET minutes = min(minutes,
                     CAST(((SELECT now FROM demo_x_aud_env) - logon) * 1440 AS INTEGER) - 1)
 WHERE live = 0;

-- What the audited sessions did. Administrators manage users, grants and audit options;
-- the applications change audited tables; a few attempts fail.
CREATE TEMP TABLE demo_x_aud_act (
    k INTEGER PRIMARY KEY, action INTEGER, owner TEXT, obj_name TEXT, auth_privileges TEXT,
    grantee TEXT, priv_code TEXT, option_name TEXT, returncode INTEGER, ses_actions TEXT,
    priv_used TEXT, comment_text TEXT
);

INSERT INTO demo_x_aud_act (k, action, owner, obj_name, auth_privileges, grantee, priv_code,
                            option_name, returncode, ses_actions, priv_used, comment_text)
VALUES
    (0, 43, NULL, 'REPORT_USER', NULL, NULL, NULL, NULL, 0, NULL, 'ALTER USER', NULL),
    (1, 108, NULL, NULL, '-', 'REPORT_USER', 'CREATE SESSION', NULL, 0, NULL,
     'GRANT ANY PRIVILEGE', NULL),
    (2, 114, NULL, 'APP_READ', '-', 'REPORT_USER', NULL, NULL, 0, NULL, 'GRANT ANY ROLE',
     NULL),
    (3, 17, 'SCOTT', 'EMP', '---------Y------', 'REPORT_USER', NULL, NULL, 0, NULL,
     'GRANT ANY OBJECT PRIVILEGE', NULL),
    (4, 43, NULL, 'SCOTT', NULL, NULL, NULL, NULL, 0, NULL, 'ALTER USER', NULL),
    (5, 104, NULL, NULL, NULL, NULL, NULL, 'CREATE SESSION', 0, NULL, 'AUDIT SYSTEM', NULL),
    (6, 49, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, 'ALTER SYSTEM', NULL),
    (7, 53, NULL, 'TEST_USER', NULL, NULL, NULL, NULL, 1918, NULL, NULL, NULL),
    (8, 52, NULL, 'APP_READ', NULL, NULL, NULL, NULL, 1921, NULL, NULL, NULL),
    (9, 109, NULL, NULL, '-', 'REPORT_USER', 'UNLIMITED TABLESPACE', NULL, 0, NULL,
     'GRANT ANY PRIVILEGE', NULL),
    (10, 115, NULL, 'RESOURCE', '-', 'HR', NULL, NULL, 0, NULL, 'GRANT ANY ROLE', NULL),
    (11, 67, NULL, 'DEFAULT', NULL, NULL, NULL, NULL, 0, NULL, 'ALTER PROFILE', NULL),
    (12, 51, NULL, 'HR', NULL, NULL, NULL, NULL, 1920, NULL, NULL, NULL),
    (13, 18, 'SCOTT', 'SALGRADE', '---------Y------', 'PUBLIC', NULL, NULL, 0, NULL, NULL, NULL),
    (14, 105, NULL, NULL, NULL, NULL, NULL, 'TABLE', 0, NULL, 'AUDIT SYSTEM', NULL),
    (15, 108, NULL, NULL, 'A', 'HR', 'CREATE VIEW', NULL, 0, NULL, 'GRANT ANY PRIVILEGE', NULL),
    (20, 6, 'HR', 'EMPLOYEES', NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL),
    (21, 2, 'HR', 'EMPLOYEES', NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL),
    (22, 7, 'HR', 'EMPLOYEES', NULL, NULL, NULL, NULL, 2292, NULL, NULL, NULL),
    (23, 3, 'SCOTT', 'EMP', NULL, NULL, NULL, NULL, 1031, NULL, NULL, NULL),
    (24, 3, 'SCOTT', 'EMPLOYEES', NULL, NULL, NULL, NULL, 942, NULL, NULL, NULL),
    (30, 6, 'SCOTT', 'EMP', NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL),
    (31, 7, 'SCOTT', 'EMP', NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL),
    (32, 2, 'SCOTT', 'EMP', NULL, NULL, NULL, NULL, 0, '------S---------', NULL, NULL),
    (33, 1, 'SCOTT', 'BONUS_2024', NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL),
    (34, 12, 'SCOTT', 'BONUS_2024', NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL),
    (35, 3, 'HR', 'JOB_HISTORY', NULL, NULL, NULL, NULL, 0, '---------S------', NULL, NULL);

CREATE TEMP TABLE demo_x_aud_rec (
    sessionid INTEGER, entryid INTEGER, act INTEGER, at REAL
);

-- Administrators' sessions do two or three things, the applications' one or two, and a
-- user at a desk now and then something that fails.
INSERT INTO demo_x_aud_rec (sessionid, entryid, act, at)
WITH RECURSIVE e (sessionid, entryid) AS (
    SELECT sessionid, 2 FROM demo_x_aud_sess WHERE returncode = 0
    UNION ALL
    SELECT e.sessionid, e.entryid + 1 FROM e
      JOIN demo_x_aud_sess s ON s.sessionid = e.sessionid
     WHERE e.entryid < 1 + CASE s.userid WHEN 'SYSTEM' THEN 3 WHEN 'DBSNMP' THEN 0
                                       ELSE 1 + s.sessionid % 2 END
)
SELECT e.sessionid, e.entryid,
       CASE WHEN s.userid = 'SYSTEM' THEN (s.sessionid / 37 + e.entryid * 5) % 16
            WHEN s.userid = 'HR' AND s.terminal <> 'unknown'
                THEN CASE WHEN e.entryid = 2 THEN 35 ELSE 22 END
            WHEN s.userid = 'HR' THEN 20 + (s.sessionid / 37 + e.entryid) % 2
            WHEN s.terminal <> 'unknown' THEN 30 + (s.sessionid / 37 + e.entryid) % 6
            ELSE CASE WHEN (s.sessionid / 37) % 5 = 2 THEN 23 + e.entryid % 2
                      ELSE 30 + e.entryid % 2 END END,
       s.logon + coalesce(min(s.minutes, e.entryid * 3), e.entryid * 3) / 1440.0
  FROM e JOIN demo_x_aud_sess s ON s.sessionid = e.sessionid
 WHERE s.userid <> 'DBSNMP';

-- The session records.
INSERT INTO "demo_aud$" (
    sessionid, entryid, statement, "TIMESTAMP#", userid, userhost, terminal, "ACTION#",
    returncode, "LOGOFF$LREAD", "LOGOFF$PREAD", "LOGOFF$LWRITE", "LOGOFF$DEAD", "LOGOFF$TIME",
    clientid, spare1, spare2, "PRIV$USED", sessioncpu, "NTIMESTAMP#", "INSTANCE#", "PROCESS#",
    auditid, dbid)
SELECT s.sessionid, 1, 1, s.logon, s.userid, s.userhost, s.terminal,
       CASE WHEN s.returncode <> 0 OR s.live = 1 THEN 100
            WHEN s.cleanup = 1 THEN 102 ELSE 101 END,
       s.returncode,
       CASE WHEN s.returncode = 0 AND s.live = 0 THEN s.work * 1873 + s.minutes * 41 END,
       CASE WHEN s.returncode = 0 AND s.live = 0 THEN s.work * 37 + s.minutes END,
       CASE WHEN s.returncode = 0 AND s.live = 0 THEN s.work * 19 + s.minutes / 3 END,
       CASE WHEN s.returncode = 0 AND s.live = 0 THEN 0 END,
       CASE WHEN s.returncode = 0 AND s.live = 0 THEN s.logon + s.minutes / 1440.0 END,
       NULL, s.os_user, 0,
       CASE WHEN s.returncode = 0
            THEN -(SELECT privilege FROM demo_system_privilege_map WHERE name = 'CREATE SESSION')
       END,
       CASE WHEN s.returncode = 0 AND s.live = 0 THEN s.work * 173 + s.minutes * 9 END,
       s.logon - (SELECT tz FROM demo_x_aud_env), 0, s.process,
       CAST(s.sessionid AS TEXT), (SELECT dbid FROM demo_x_aud_env)
  FROM demo_x_aud_sess s
 ORDER BY s.logon;

-- The statement and object records.
INSERT INTO "demo_aud$" (
    sessionid, entryid, statement, "TIMESTAMP#", userid, userhost, terminal, "ACTION#",
    returncode, "OBJ$CREATOR", "OBJ$NAME", "AUTH$PRIVILEGES", "AUTH$GRANTEE", "SES$ACTIONS",
    "SES$TID", "LOGOFF$DEAD", "COMMENT$TEXT", spare1, spare2, "PRIV$USED", "NTIMESTAMP#",
    "INSTANCE#", "PROCESS#", xid, auditid, scn, dbid)
SELECT r.sessionid, r.entryid, r.entryid * 2 - 1, r.at, s.userid, s.userhost, s.terminal,
       a.action, a.returncode, a.owner, a.obj_name, a.auth_privileges, a.grantee,
       a.ses_actions,
       CASE WHEN a.ses_actions IS NOT NULL
            THEN (SELECT min(object_id) FROM demo_dba_objects o
                   WHERE o.owner = a.owner AND o.object_name = a.obj_name) END,
       CASE WHEN a.priv_code IS NOT NULL
            THEN -(SELECT privilege FROM demo_system_privilege_map WHERE name = a.priv_code)
            WHEN a.option_name IS NOT NULL
            THEN (SELECT "OPTION#" FROM demo_x_stmt_audit_option_map m
                   WHERE m.name = a.option_name) END,
       a.comment_text, s.os_user, 0,
       CASE WHEN a.priv_used IS NOT NULL
            THEN -(SELECT privilege FROM demo_system_privilege_map WHERE name = a.priv_used) END,
       r.at - (SELECT tz FROM demo_x_aud_env), 0, s.process,
       CASE WHEN a.action IN (2, 6, 7) AND a.returncode = 0
            THEN printf('%02X00%02X00%02X%02X0000', 1 + r.sessionid % 10, r.entryid * 3,
                        r.sessionid % 256, r.sessionid / 256 % 256) END,
       CAST(r.sessionid AS TEXT),
       CAST((SELECT scn FROM demo_x_aud_env)
            - ((SELECT now FROM demo_x_aud_env) - r.at) * 86400 * 31 AS INTEGER),
       (SELECT dbid FROM demo_x_aud_env)
  FROM demo_x_aud_rec r
  JOIN demo_x_aud_sess s ON s.sessionid = r.sessionid
  JOIN demo_x_aud_act a ON a.k = r.act
 ORDER BY r.at;

DROP TABLE demo_x_aud_rec;
DROP TABLE demo_x_aud_act;
DROP TABLE demo_x_aud_sess;
DROP TABLE demo_x_aud_env;

-- ---------------------------------------------------------------------------------------------
-- The audit trail views over AUD$
-- ---------------------------------------------------------------------------------------------

DROP TABLE demo_dba_audit_trail;
CREATE VIEW demo_dba_audit_trail AS
SELECT a.spare1 AS os_username,
       a.userid AS username,
       a.userhost AS userhost,
       a.terminal AS terminal,
       a."TIMESTAMP#" AS "timestamp",
       a."OBJ$CREATOR" AS owner,
       a."OBJ$NAME" AS obj_name,
       a."ACTION#" AS action,
       act.name AS action_name,
       a."NEW$OWNER" AS new_owner,
       a."NEW$NAME" AS new_name,
       CASE WHEN a."ACTION#" IN (108, 109, 114, 115) THEN NULL ELSE a."AUTH$PRIVILEGES" END
           AS obj_privilege,
       CASE WHEN a."ACTION#" IN (108, 109)
            THEN (SELECT name FROM demo_system_privilege_map p
                   WHERE p.privilege = -a."LOGOFF$DEAD") END AS sys_privilege,
       CASE WHEN a."ACTION#" IN (108, 109, 114, 115) THEN substr(a."AUTH$PRIVILEGES", 1, 1) END
           AS admin_option,
       a."AUTH$GRANTEE" AS grantee,
       CASE WHEN a."ACTION#" IN (104, 105)
            THEN (SELECT name FROM demo_x_stmt_audit_option_map m
                   WHERE m."OPTION#" = a."LOGOFF$DEAD") END AS audit_option,
       a."SES$ACTIONS" AS ses_actions,
       a."LOGOFF$TIME" AS logoff_time,
       a."LOGOFF$LREAD" AS logoff_lread,
       a."LOGOFF$PREAD" AS logoff_pread,
       a."LOGOFF$LWRITE" AS logoff_lwrite,
       CASE WHEN a."ACTION#" IN (104, 105, 108, 109, 114, 115) THEN NULL
            ELSE CAST(a."LOGOFF$DEAD" AS TEXT) END AS logoff_dlock,
       a."COMMENT$TEXT" AS comment_text,
       a.sessionid AS sessionid,
       a.entryid AS entryid,
       a.statement AS statementid,
       a.returncode AS returncode,
       (SELECT name FROM demo_system_privilege_map p WHERE p.privilege = -a."PRIV$USED")
           AS priv_used,
       a.clientid AS client_id,
       a.auditid AS econtext_id,
       a.sessioncpu AS session_cpu,
       a."TIMESTAMP#" AS extended_timestamp,
       a."PROXY$SID" AS proxy_sessionid,
       a."USER$GUID" AS global_uid,
       a."INSTANCE#" AS instance_number,
       a."PROCESS#" AS os_process,
       a.xid AS transactionid,
       a.scn AS scn,
       substr(a.sqlbind, 1, 2000) AS sql_bind,
       substr(a.sqltext, 1, 2000) AS sql_text,
       a."OBJ$EDITION" AS obj_edition_name,
       a.dbid AS dbid,
       NULL AS rls_info,
       a.userid AS current_user
  FROM "demo_aud$" a
  LEFT JOIN demo_audit_actions act ON act.action = a."ACTION#";

DROP TABLE demo_dba_audit_session;
CREATE VIEW demo_dba_audit_session AS
SELECT os_username, username, userhost, terminal, "timestamp", action_name, logoff_time,
       logoff_lread, logoff_pread, logoff_lwrite, logoff_dlock, sessionid, returncode,
       client_id, session_cpu, extended_timestamp, proxy_sessionid, global_uid,
       instance_number, os_process
  FROM demo_dba_audit_trail
 WHERE action BETWEEN 100 AND 102;

-- Grants, revokes, audit options and ALTER SYSTEM.
DROP TABLE demo_dba_audit_statement;
CREATE VIEW demo_dba_audit_statement AS
SELECT os_username, username, userhost, terminal, "timestamp", owner, obj_name, action_name,
       new_name, obj_privilege, sys_privilege, admin_option, grantee, audit_option,
       ses_actions, comment_text, sessionid, entryid, statementid, returncode, priv_used,
       client_id, econtext_id, session_cpu, extended_timestamp, proxy_sessionid, global_uid,
       instance_number, os_process, transactionid, scn, sql_bind, sql_text, obj_edition_name
  FROM demo_dba_audit_trail
 WHERE action IN (17, 18, 30, 31, 49, 104, 105, 106, 107, 108, 109, 114, 115);

-- Everything done to objects: neither a session record nor a statement of the view above.
DROP TABLE demo_dba_audit_object;
CREATE VIEW demo_dba_audit_object AS
SELECT os_username, username, userhost, terminal, "timestamp", owner, obj_name, action_name,
       new_owner, new_name, ses_actions, comment_text, sessionid, entryid, statementid,
       returncode, priv_used, client_id, econtext_id, session_cpu, extended_timestamp,
       proxy_sessionid, global_uid, instance_number, os_process, transactionid, scn, sql_bind,
       sql_text, obj_edition_name
  FROM demo_dba_audit_trail
 WHERE action NOT BETWEEN 100 AND 102
   AND action NOT IN (17, 18, 30, 31, 49, 104, 105, 106, 107, 108, 109, 114, 115);

-- Statements that failed because an object did not exist, or already did.
DROP TABLE demo_dba_audit_exists;
CREATE VIEW demo_dba_audit_exists AS
SELECT os_username, username, userhost, terminal, "timestamp", owner, obj_name, action_name,
       new_owner, new_name, obj_privilege, sys_privilege, grantee, sessionid, entryid,
       statementid, returncode, client_id, econtext_id, session_cpu, extended_timestamp,
       proxy_sessionid, global_uid, instance_number, os_process, transactionid, scn, sql_bind,
       sql_text, obj_edition_name
  FROM demo_dba_audit_trail
 WHERE returncode IN (942, 943, 959, 1418, 1432, 1434, 1435, 1534, 1917, 1918, 1919, 2019,
                      2024, 2289, 4042, 4043, 4080, 1, 951, 955, 957, 1430, 1433, 1452, 1471,
                      1535, 1543, 1758, 1920, 1921, 1952, 2239, 2264, 2266, 2273, 2292, 2297,
                      2378, 2379, 2382, 4081, 12006, 12325);
