-- The workload repository and the advisors of the demo instance: two days of hourly
-- snapshots (with a manual one, and the restart that began the current instance), the
-- instance startups they belong to, ADDM tasks with their findings, and server alerts.

CREATE TEMP TABLE demo_x_awr_env AS
SELECT julianday('now', 'localtime') AS now,
       coalesce((SELECT startup_time FROM "demo_v$instance"),
                julianday('now', 'localtime') - 1.37) AS startup,
       coalesce((SELECT dbid FROM "demo_v$database"), 1234567890) AS dbid,
       coalesce((SELECT db_unique_name FROM "demo_v$database"), 'demo') AS unique_name,
       coalesce((SELECT value FROM demo_x_settings WHERE name = 'release'), '19.0.0.0.0')
           AS release,
       coalesce((SELECT host_name FROM "demo_v$instance"), 'dbsrv01') AS host,
       coalesce((SELECT lower(instance_name) FROM "demo_v$instance"), 'demo') AS instance,
       -- Local time minus UTC, as a time zone text.
       (julianday('now', 'localtime') - julianday('now')) * 24 AS tz_hours;

-- ---------------------------------------------------------------------------------------------
-- Snapshots: on the hour for the last two days, plus one taken by hand. The first snapshot
-- after a restart covers the time from the startup. Numbers continue those of the instance's
-- earlier life.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_snap (at REAL, manual INTEGER);

INSERT INTO demo_x_snap (at, manual)
WITH RECURSIVE h (i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM h WHERE i < 47)
SELECT julianday(strftime('%Y-%m-%d %H:00:00', e.now - h.i / 24.0)) + 2.6 / 86400, 0
  FROM h CROSS JOIN demo_x_awr_env e;
INSERT INTO demo_x_snap (at, manual)
SELECT now - 5.33 / 24, 1 FROM demo_x_awr_env;

INSERT INTO demo_dba_hist_snapshot (
    snap_id, dbid, instance_number, startup_time, begin_interval_time, end_interval_time,
    flush_elapsed, snap_level, error_count, snap_flag, snap_timezone, begin_interval_time_tz,
    end_interval_time_tz, con_id)
SELECT 1201 + s.n, e.dbid, 1,
       CASE WHEN s.at > e.startup THEN e.startup ELSE e.startup - 12.41 END,
       -- Between the restart and the snapshot before it the instance was down.
       CASE WHEN s.prev_at IS NULL THEN s.at - 1 / 24.0
            WHEN s.prev_at < e.startup AND s.at > e.startup THEN e.startup
            ELSE s.prev_at END,
       s.at,
       '+00000 00:00:0' || (1 + s.n % 7) || '.' || (s.n * 3 % 10),
       1, 0, s.manual,
       printf('%s%02d:%02d:00', CASE WHEN e.tz_hours < 0 THEN '-0 ' ELSE '+0 ' END,
              CAST(abs(e.tz_hours) AS INTEGER), CAST(abs(e.tz_hours) * 60 AS INTEGER) % 60),
       CASE WHEN s.prev_at IS NULL THEN s.at - 1 / 24.0
            WHEN s.prev_at < e.startup AND s.at > e.startup THEN e.startup
            ELSE s.prev_at END,
       s.at, 0
  FROM (SELECT at, manual, row_number() OVER (ORDER BY at) - 1 AS n,
               lag(at) OVER (ORDER BY at) AS prev_at
          FROM demo_x_snap) s
 CROSS JOIN demo_x_awr_env e
 -- A snapshot cannot be taken while the instance is down.
 WHERE s.at < e.startup - 0.5 / 24 OR s.at > e.startup
 ORDER BY s.n;

DROP TABLE demo_x_snap;

INSERT INTO demo_dba_hist_database_instance (
    dbid, instance_number, startup_time, parallel, version, db_name, instance_name, host_name,
    last_ash_sample_id, platform_name, cdb, edition, db_unique_name, database_role,
    cdb_root_dbid, con_id, startup_time_tz)
SELECT e.dbid, 1, x.startup_time, 'NO', e.release, 'DEMO', e.instance, e.host,
       x.last_ash, 'Linux x86 64-bit', 'NO', 'EE', e.unique_name, 'PRIMARY', e.dbid, 0,
       x.startup_time
  FROM (SELECT startup - 31.77 AS startup_time, 2631870 AS last_ash FROM demo_x_awr_env
        UNION ALL SELECT startup - 12.41, 3702944 FROM demo_x_awr_env
        UNION ALL SELECT startup, 3821166 FROM demo_x_awr_env) x
 CROSS JOIN demo_x_awr_env e
 ORDER BY x.startup_time;

-- Snapshots imported from the production database (another DBID) for comparison: their
-- numbers overlap the local ones, as imported snapshots keep the numbers they had.
CREATE TEMP TABLE demo_x_prod AS
SELECT 3141592653 AS dbid, e.now - 45.3 AS startup, e.now - 40 AS first_end
  FROM demo_x_awr_env e;

INSERT INTO demo_dba_hist_snapshot (
    snap_id, dbid, instance_number, startup_time, begin_interval_time, end_interval_time,
    flush_elapsed, snap_level, error_count, snap_flag, snap_timezone, begin_interval_time_tz,
    end_interval_time_tz, con_id)
WITH RECURSIVE h (i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM h WHERE i < 5)
SELECT 1230 + h.i, p.dbid, 1, p.startup, p.first_end + (h.i - 1) / 24.0,
       p.first_end + h.i / 24.0, '+00000 00:00:02.' || h.i, 1, 0, 2, '+0 00:00:00',
       p.first_end + (h.i - 1) / 24.0, p.first_end + h.i / 24.0, 0
  FROM h CROSS JOIN demo_x_prod p
 ORDER BY h.i;

INSERT INTO demo_dba_hist_database_instance (
    dbid, instance_number, startup_time, parallel, version, db_name, instance_name, host_name,
    last_ash_sample_id, platform_name, cdb, edition, db_unique_name, database_role,
    cdb_root_dbid, con_id, startup_time_tz)
SELECT p.dbid, 1, p.startup, 'NO', e.release, 'PROD', 'prod1', 'prodsrv01', 9120577,
       'Linux x86 64-bit', 'NO', 'EE', 'prod', 'PRIMARY', p.dbid, 0, p.startup
  FROM demo_x_prod p CROSS JOIN demo_x_awr_env e;

DROP TABLE demo_x_prod;

-- ---------------------------------------------------------------------------------------------
-- What every snapshot recorded. Statistics and waits are cumulative since the startup, as the
-- server keeps them; their growth follows the working day (office hours are busier), with a
-- little variation from one hour to the next. SQL figures are per interval.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_load AS
SELECT snap_id, dbid, instance_number, startup_time,
       (end_interval_time - begin_interval_time) * 86400 AS seconds,
       CASE WHEN strftime('%H', end_interval_time) BETWEEN '09' AND '18' THEN 1.0 ELSE 0.3 END
           * (0.8 + (snap_id * 37 % 41) / 100.0) AS load
  FROM demo_dba_hist_snapshot;

WITH r (stat_name, per_second) AS (VALUES
    ('DB time', 330.0), ('CPU used by this session', 71.0), ('redo size', 186000.0),
    ('session logical reads', 21400.0), ('db block changes', 1310.0),
    ('physical reads', 412.0), ('physical writes', 96.0), ('user calls', 318.0),
    ('parse count (total)', 122.0), ('parse count (hard)', 3.4), ('sorts (memory)', 41.0),
    ('logons cumulative', 0.37), ('execute count', 655.0), ('user commits', 23.6),
    ('user rollbacks', 0.41))
INSERT INTO demo_dba_hist_sysstat (snap_id, dbid, instance_number, stat_id, stat_name, value,
                                   con_dbid, con_id)
SELECT l.snap_id, l.dbid, l.instance_number, n.stat_id, r.stat_name,
       CAST(sum(r.per_second * l.seconds * l.load)
                OVER (PARTITION BY l.dbid, l.startup_time, r.stat_name ORDER BY l.snap_id)
            AS INTEGER),
       l.dbid, 0
  FROM demo_x_load l
 CROSS JOIN r
  JOIN "demo_v$statname" n ON n.name = r.stat_name
 ORDER BY l.snap_id, l.dbid, n.stat_id;

-- Waits per second and the average wait in milliseconds; the row lock waits of the payroll
-- sessions weigh most in office hours.
WITH w (event_id, event_name, wait_class_id, wait_class, per_second, avg_ms, busy_only) AS (VALUES
    (2652584166, 'db file sequential read', 1740759767, 'User I/O', 291.0, 4.1, 0),
    (1328744198, 'log file sync', 3386400367, 'Commit', 23.1, 6.8, 0),
    (310662678, 'enq: TX - row lock contention', 4217450380, 'Application', 0.21, 1460.0, 1),
    (506183215, 'db file scattered read', 1740759767, 'User I/O', 18.4, 9.7, 0),
    (3905407295, 'direct path read', 1740759767, 'User I/O', 7.2, 14.9, 0),
    (2810015373, 'log file parallel write', 4108307767, 'System I/O', 26.0, 3.9, 0),
    (3934126633, 'db file parallel write', 4108307767, 'System I/O', 9.1, 8.2, 0),
    (3213517201, 'latch: shared pool', 3875070507, 'Concurrency', 1.6, 2.3, 0),
    (3411210706, 'buffer busy waits', 3875070507, 'Concurrency', 2.4, 1.9, 0),
    (3868572599, 'control file parallel write', 4108307767, 'System I/O', 0.35, 5.6, 0),
    (1421975091, 'SQL*Net message to client', 2000153315, 'Network', 318.0, 0.002, 0),
    (1421975092, 'SQL*Net message from client', 2723168908, 'Idle', 318.0, 210.0, 0))
INSERT INTO demo_dba_hist_system_event (snap_id, dbid, instance_number, event_id, event_name,
                                        wait_class_id, wait_class, total_waits, total_timeouts,
                                        time_waited_micro, con_dbid, con_id)
SELECT l.snap_id, l.dbid, l.instance_number, w.event_id, w.event_name, w.wait_class_id,
       w.wait_class,
       CAST(sum(w.per_second * l.seconds * l.load * (l.load >= 0.8 OR w.busy_only = 0))
                OVER (PARTITION BY l.dbid, l.startup_time, w.event_id ORDER BY l.snap_id)
            AS INTEGER),
       CAST(sum(w.per_second * l.seconds * l.load * w.busy_only * 0.5)
                OVER (PARTITION BY l.dbid, l.startup_time, w.event_id ORDER BY l.snap_id)
            AS INTEGER),
       CAST(sum(w.per_second * l.seconds * l.load * (l.load >= 0.8 OR w.busy_only = 0)
                * w.avg_ms * 1000 * (0.9 + (l.snap_id * 13 % 23) / 100.0))
                OVER (PARTITION BY l.dbid, l.startup_time, w.event_id ORDER BY l.snap_id)
            AS INTEGER),
       l.dbid, 0
  FROM demo_x_load l CROSS JOIN w
 ORDER BY l.snap_id, l.dbid, w.event_id;

-- The statements of the shared pool as the repository captured them, each interval's share
-- of their work following the load.
INSERT INTO demo_dba_hist_sqltext (dbid, sql_id, sql_text, command_type, con_dbid, con_id)
SELECT d.dbid, q.sql_id, q.sql_fulltext, q.command_type, d.dbid, 0
  FROM (SELECT DISTINCT dbid FROM demo_dba_hist_snapshot) d
  JOIN "demo_v$sql" q ON q.child_number = 0
 ORDER BY d.dbid, q.sql_id;

INSERT INTO demo_dba_hist_sqlstat (snap_id, dbid, instance_number, sql_id, plan_hash_value,
                                   module, parsing_schema_name, executions_total,
                                   executions_delta, disk_reads_delta, buffer_gets_delta,
                                   rows_processed_delta, cpu_time_delta, elapsed_time_delta,
                                   con_dbid, con_id)
SELECT l.snap_id, l.dbid, l.instance_number, q.sql_id, q.plan_hash_value, q.module,
       q.parsing_schema_name,
       CAST(sum(q.executions / 30.0 * l.load + 1) OVER (PARTITION BY l.dbid, q.sql_id
                                                         ORDER BY l.snap_id) AS INTEGER),
       CAST(q.executions / 30.0 * l.load + 1 AS INTEGER),
       CAST(q.disk_reads / 30.0 * l.load AS INTEGER),
       CAST(q.buffer_gets / 30.0 * l.load AS INTEGER),
       CAST(q.rows_processed / 30.0 * l.load AS INTEGER),
       CAST(q.cpu_time / 30.0 * l.load AS INTEGER),
       CAST(q.elapsed_time / 30.0 * l.load * (0.85 + (l.snap_id * 7 + q.hash_value) % 31 / 100.0)
            AS INTEGER),
       l.dbid, 0
  FROM demo_x_load l
  JOIN "demo_v$sql" q ON q.child_number = 0
 ORDER BY l.snap_id, l.dbid, q.sql_id;

DROP TABLE demo_x_load;

-- ---------------------------------------------------------------------------------------------
-- Advisor tasks. ADDM analyses every pair of consecutive snapshots by itself (AUTO); the
-- administrators ran two analyses by hand, one over a range that spans the restart and so
-- failed. The SQL Tuning and Segment Advisors keep their own tasks.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE demo_x_task (
    task_id INTEGER PRIMARY KEY, owner TEXT, task_name TEXT, description TEXT,
    advisor_name TEXT, advisor_id INTEGER, created REAL, seconds INTEGER, status TEXT,
    error_message TEXT, how_created TEXT, system_task TEXT, recommendations INTEGER,
    begin_snap INTEGER, end_snap INTEGER
);

-- The automatic ADDM runs of the last six snapshots.
INSERT INTO demo_x_task
SELECT 7100 + s.snap_id - 1190, 'SYS',
       'ADDM:' || s.dbid || '_1_' || s.snap_id,
       'ADDM auto run: snapshots [' || (s.snap_id - 1) || ', ' || s.snap_id
           || '], instance 1, database id ' || s.dbid,
       'ADDM', 1, s.end_interval_time + 20 / 86400.0, 3 + s.snap_id % 5, 'COMPLETED', NULL,
       'AUTO', 'FALSE', CASE WHEN s.snap_id % 3 = 0 THEN 0 ELSE 2 END, s.snap_id - 1, s.snap_id
  FROM demo_dba_hist_snapshot s
 WHERE s.snap_id > (SELECT max(snap_id) - 6 FROM demo_dba_hist_snapshot)
   AND s.begin_interval_time > (SELECT startup FROM demo_x_awr_env);

INSERT INTO demo_x_task
SELECT 7200, 'SYSTEM', 'ANALYZE_DB_TASK_' || strftime('%d%m', e.now - 0.21)
           || substr(strftime('%Y', e.now - 0.21), 3) || strftime('%H%M%S', e.now - 0.21),
       'ADDM run: snapshots [' || (m - 8) || ', ' || (m - 2) || '], database id ' || e.dbid,
       'ADDM', 1, e.now - 0.21, 11, 'COMPLETED', NULL, 'CMD', 'FALSE', 4, m - 8, m - 2
  FROM demo_x_awr_env e, (SELECT max(snap_id) AS m FROM demo_dba_hist_snapshot)
UNION ALL
SELECT 7201, 'SYSTEM', 'ANALYZE_DB_TASK_' || strftime('%d%m', e.now - 0.19)
           || substr(strftime('%Y', e.now - 0.19), 3) || strftime('%H%M%S', e.now - 0.19),
       'ADDM run: snapshots [' || (m - 40) || ', ' || (m - 20) || '], database id ' || e.dbid,
       'ADDM', 1, e.now - 0.19, 1, 'ERROR',
       'ORA-13711: Some snapshots in the range [' || (m - 40) || ', ' || (m - 20)
           || '] are missing key statistics.',
       'CMD', 'FALSE', 0, m - 40, m - 20
  FROM demo_x_awr_env e, (SELECT max(snap_id) AS m FROM demo_dba_hist_snapshot)
UNION ALL
SELECT 7300, 'SYS', 'SYS_AUTO_SQL_TUNING_TASK', 'Automatic SQL Tuning Task',
       'SQL Tuning Advisor', 4, e.startup - 300, 614, 'COMPLETED', NULL, 'CMD', 'TRUE', 1,
       NULL, NULL
  FROM demo_x_awr_env e
UNION ALL
SELECT 7301, 'SYS', 'SYS_AUTO_SPCADV_' || strftime('%H%M%S%d%m', e.now - 0.9)
           || substr(strftime('%Y', e.now - 0.9), 3),
       'Auto Space Advisor', 'Segment Advisor', 5, e.now - 0.9, 95, 'COMPLETED', NULL, 'CMD',
       'FALSE', 1, NULL, NULL
  FROM demo_x_awr_env e;

INSERT INTO demo_dba_advisor_tasks (
    owner, task_id, task_name, description, advisor_name, created, last_modified,
    parent_task_id, parent_rxec_id, last_execution, execution_type, "EXECUTION_TYPE#",
    execution_description, execution_start, execution_end, status, status_message,
    pct_completion_time, progress_metric, metric_units, activity_counter,
    recommendation_count, error_message, source, how_created, read_only, system_task,
    advisor_id, "STATUS#")
SELECT owner, task_id, task_name, description, advisor_name, created,
       created + seconds / 86400.0, 0, NULL,
       CASE WHEN advisor_name = 'ADDM' THEN 'EXEC_' || task_id
            ELSE 'EXEC_' || (task_id * 7) END,
       CASE WHEN advisor_name = 'SQL Tuning Advisor' THEN 'TUNE SQL' ELSE 'ANALYZE' END,
       1, NULL, created + 1 / 86400.0, created + seconds / 86400.0, status, NULL, 100, 0,
       NULL, 0, recommendations, error_message, NULL, how_created, 'FALSE', system_task,
       advisor_id, CASE status WHEN 'COMPLETED' THEN 3 WHEN 'ERROR' THEN 4 ELSE 0 END
  FROM demo_x_task ORDER BY task_id;

INSERT INTO demo_dba_advisor_log (owner, task_id, task_name, execution_start, execution_end,
                                  status, status_message, pct_completion_time,
                                  progress_metric, metric_units, activity_counter,
                                  recommendation_count, error_message)
SELECT owner, task_id, task_name, execution_start, execution_end, status, status_message,
       pct_completion_time, progress_metric, metric_units, activity_counter,
       recommendation_count, error_message
  FROM demo_dba_advisor_tasks ORDER BY task_id;

-- The snapshot range and database of every ADDM analysis.
WITH p (parameter_name, n) AS (VALUES ('START_SNAPSHOT', 1), ('END_SNAPSHOT', 2), ('DB_ID', 3),
                                      ('INSTANCE', 4))
INSERT INTO demo_dba_advisor_parameters (owner, task_id, task_name, parameter_name,
                                         parameter_value, parameter_type, is_default, is_output,
                                         is_modifiable_anytime, description, execution_type)
SELECT t.owner, t.task_id, t.task_name, p.parameter_name,
       CASE p.n WHEN 1 THEN t.begin_snap WHEN 2 THEN t.end_snap WHEN 3 THEN e.dbid ELSE 1 END,
       'NUMBER', 'N', 'N', 'N', NULL, NULL
  FROM demo_x_task t CROSS JOIN p CROSS JOIN demo_x_awr_env e
 WHERE t.advisor_name = 'ADDM'
 ORDER BY t.task_id, p.n;

-- What ADDM found. Every completed analysis finds something, even if only that nothing
-- happened; the recent ones see the row lock waits of the blocked payroll sessions.
WITH f (n, type, finding_name, impact_pct, message) AS (VALUES
    (1, 'PROBLEM', 'Top SQL Statements', 38.2,
     'SQL statements consuming significant database time were found. These statements '
     || 'offer a good opportunity for performance improvement.'),
    (2, 'PROBLEM', 'Row Lock Waits', 31.7,
     'SQL statements were found waiting for row lock waits.'),
    (3, 'SYMPTOM', 'Application Wait Class', 31.9,
     'Wait class "Application" was consuming significant database time.'),
    (4, 'PROBLEM', 'Commits and Rollbacks', 6.4,
     'Waits on event "log file sync" while performing COMMIT and ROLLBACK operations were '
     || 'consuming significant database time.'),
    (5, 'PROBLEM', 'Undersized SGA', 4.1,
     'The SGA was inadequately sized, causing additional I/O or hard parses.'),
    (6, 'PROBLEM', 'Hard Parse Due to Literal Usage', 3.3,
     'SQL statements were not shared due to the usage of literals. This resulted in '
     || 'additional hard parses which were consuming significant database time.'),
    (7, 'INFORMATION', 'Normal, Successful Completion', NULL,
     'There was no significant database activity to run the ADDM.'))
INSERT INTO demo_dba_advisor_findings (owner, task_id, task_name, execution_name, finding_id,
                                       finding_name, type, type_id, parent, object_id,
                                       impact_type, impact, message, more_info, filtered, flags)
SELECT t.owner, t.task_id, t.task_name,
       CASE WHEN t.advisor_name = 'ADDM' THEN 'EXEC_' || t.task_id END,
       f.n, f.finding_name, f.type,
       CASE f.type WHEN 'PROBLEM' THEN 1 WHEN 'SYMPTOM' THEN 2 ELSE 4 END,
       CASE WHEN f.n = 2 THEN 3 ELSE 0 END, NULL,
       CASE WHEN f.impact_pct IS NOT NULL THEN 'Database Time' END,
       CASE WHEN f.impact_pct IS NOT NULL
            THEN CAST(f.impact_pct * 36000000 * (1 + t.task_id % 4) AS INTEGER) END,
       f.message, NULL, 'N', 0
  FROM demo_x_task t
  JOIN f ON CASE WHEN t.advisor_name <> 'ADDM' OR t.status <> 'COMPLETED' THEN 0
                 WHEN t.recommendations = 0 THEN f.n = 7
                 WHEN t.how_created = 'CMD' THEN f.n IN (1, 4, 5, 6)
                 ELSE f.n IN (1, 2, 3) END
 ORDER BY t.task_id, f.n;

DROP TABLE demo_x_task;

-- ---------------------------------------------------------------------------------------------
-- Server alerts: open ones about what the instance shows now, and cleared ones from before.
-- ---------------------------------------------------------------------------------------------

WITH a (sequence_id, reason_id, object_name, object_type, reason, suggested_action,
        advisor_name, metric_value, message_type, message_group, message_level, ago_days)
AS (VALUES
    (1412, 9, 'APP_DATA', 'TABLESPACE',
     'Tablespace [APP_DATA] is [' || (SELECT CAST(used_percent AS INTEGER)
                                        FROM demo_dba_tablespace_usage_metrics
                                       WHERE tablespace_name = 'APP_DATA') || ' percent] full',
     'Add space to the tablespace', 'Segment Advisor',
     (SELECT round(used_percent, 2) FROM demo_dba_tablespace_usage_metrics
       WHERE tablespace_name = 'APP_DATA'), 'Warning', 'Space', 1, 3.6),
    (1431, 127, 'Application', 'EVENT_CLASS',
     'Metrics "Database Time Spent Waiting (%)" is at 41.86 for event class "Application"',
     'Run ADDM to get more performance analysis about your system.', 'ADDM', 41.86,
     'Warning', 'Performance', 5, 0.011),
    (1433, 123, NULL, 'SYSTEM', 'Session 41 is blocking 3 other sessions',
     'Run ADDM to get more performance analysis about your system.', 'ADDM', 3, 'Warning',
     'Performance', 5, 0.009))
INSERT INTO demo_dba_outstanding_alerts (
    sequence_id, reason_id, owner, object_name, subobject_name, object_type, reason,
    time_suggested, creation_time, suggested_action, advisor_name, metric_value, message_type,
    message_group, message_level, hosting_client_id, module_id, process_id, host_id,
    host_nw_addr, instance_name, instance_number, user_id, execution_context_id,
    error_instance_id, state_transition_number, pdb_name, con_id)
SELECT a.sequence_id, a.reason_id, NULL, a.object_name, NULL, a.object_type, a.reason,
       e.now - a.ago_days / 3, e.now - a.ago_days, a.suggested_action, a.advisor_name,
       a.metric_value, a.message_type, a.message_group, a.message_level, NULL, 'MMON_SLAVE',
       coalesce((SELECT spid FROM "demo_v$process" WHERE pname = 'MMON'), '4129'), e.host,
       '192.168.10.21', e.instance, 1, 'SYS', NULL, NULL, 1, NULL, 0
  FROM a CROSS JOIN demo_x_awr_env e
 ORDER BY a.sequence_id;

WITH a (sequence_id, reason_id, object_name, object_type, reason, suggested_action,
        advisor_name, metric_value, message_type, message_group, message_level, ago_days)
AS (VALUES
    (1187, 9, 'APP_DATA', 'TABLESPACE', 'Tablespace [APP_DATA] is [86 percent] full',
     'Add space to the tablespace', 'Segment Advisor', 86.02, 'Warning', 'Space', 5, 97.3),
    (1188, 9, 'APP_DATA', 'TABLESPACE', 'Tablespace [APP_DATA] is [73 percent] full',
     NULL, NULL, 73.4, 'Notification', 'Space', 32, 97.2),
    (1302, 127, 'Commit', 'EVENT_CLASS',
     'Metrics "Database Time Spent Waiting (%)" is at 12.43 for event class "Commit"',
     'Run ADDM to get more performance analysis about your system.', 'ADDM', 12.43,
     'Warning', 'Performance', 5, 4.2),
    (1303, 127, 'Commit', 'EVENT_CLASS',
     'Metrics "Database Time Spent Waiting (%)" is at 0.87 for event class "Commit"', NULL,
     NULL, 0.87, 'Notification', 'Performance', 32, 4.1),
    (1377, 123, NULL, 'SYSTEM', 'Session 47 is blocking 2 other sessions',
     'Run ADDM to get more performance analysis about your system.', 'ADDM', 2, 'Warning',
     'Performance', 5, 1.2),
    (1378, 123, NULL, 'SYSTEM', 'Session 47 is no longer blocking other sessions', NULL,
     NULL, 0, 'Notification', 'Performance', 32, 1.19),
    (1401, 44, 'DEMO', 'SYSTEM', 'Instance startup', NULL, NULL, NULL, 'Notification',
     'Configuration', 32, 0))
INSERT INTO demo_dba_alert_history (
    sequence_id, reason_id, owner, object_name, subobject_name, object_type, reason,
    time_suggested, creation_time, suggested_action, advisor_name, metric_value, message_type,
    message_group, message_level, hosting_client_id, module_id, process_id, host_id,
    host_nw_addr, instance_name, instance_number, user_id, execution_context_id,
    error_instance_id, resolution, pdb_name, con_id)
SELECT a.sequence_id, a.reason_id, NULL, a.object_name, NULL, a.object_type, a.reason,
       coalesce(e.now - a.ago_days, e.startup), coalesce(e.now - a.ago_days, e.startup),
       a.suggested_action, a.advisor_name, a.metric_value, a.message_type, a.message_group,
       a.message_level, NULL, 'MMON_SLAVE', '4129', e.host, '192.168.10.21', e.instance, 1,
       'SYS', NULL, NULL, 'cleared', NULL, 0
  FROM a CROSS JOIN demo_x_awr_env e
 ORDER BY a.sequence_id;

-- The startup notice belongs to the current startup.
UPDATE demo_dba_alert_history
   SET time_suggested = (SELECT startup FROM demo_x_awr_env) + 40 / 86400.0,
       creation_time = (SELECT startup FROM demo_x_awr_env) + 40 / 86400.0
 WHERE reason = 'Instance startup';

DROP TABLE demo_x_awr_env;
