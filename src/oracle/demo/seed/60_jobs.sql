-- The job queue of the demo instance: jobs of several owners in every state the console tells
-- apart. Job 143 is running now in the job queue slave J000 (SID 24 of the sessions script);
-- 142 has failed its last runs; 144 was disabled by hand; 145 broke itself after sixteen
-- failures; 146 runs once.

CREATE TEMP TABLE demo_x_job_env AS SELECT julianday('now', 'localtime') AS now;

WITH j (job, owner, last_ago, this_ago, next_in, total_time, broken, interval, failures, what)
AS (VALUES
    (141, 'SYSTEM', 22.3 / 24, NULL, 1.7 / 24, 18420, 'N', 'TRUNC(SYSDATE) + 1 + 2/24', 0,
     'dbms_stats.gather_schema_stats(''SCOTT'', cascade => TRUE);'),
    (142, 'SCOTT', 3.2 / 24, NULL, -0.2 / 24, 2210, 'N', 'SYSDATE + 1/24', 3,
     'scott.refresh_dept_totals;'),
    (143, 'HR', 1.0 / 24, 412 / 86400.0, NULL, 9735, 'N', 'SYSDATE + 1/24', 0,
     'hr.load_job_history;'),
    (144, 'HR', 26.1, NULL, NULL, 77150, 'Y', 'TRUNC(SYSDATE) + 1 + 3/24', 0,
     'hr.purge_emp_audit_log(p_keep_days => 90);'),
    (145, 'SCOTT', 19.8, NULL, NULL, 640, 'Y', 'ADD_MONTHS(TRUNC(SYSDATE, ''MM''), 1)', 16,
     'scott.archive_sales(p_year => 2021);'),
    (146, 'SYSTEM', NULL, NULL, 2.0 / 24, 0, 'N', 'null', 0,
     'dbms_utility.compile_schema(''HR'', FALSE);'),
    (147, 'HR', 4.9, NULL, 2.1, 1310, 'N',
     'NEXT_DAY(TRUNC(SYSDATE), ''MONDAY'') + 7/24', 0, 'hr.weekly_headcount_report;'))
INSERT INTO demo_dba_jobs (job, log_user, priv_user, schema_user, last_date, last_sec,
                           this_date, this_sec, next_date, next_sec, total_time, broken,
                           interval, failures, what, nls_env, misc_env, instance)
SELECT job, owner, owner, owner,
       e.now - last_ago, strftime('%H:%M:%S', e.now - last_ago),
       e.now - this_ago, strftime('%H:%M:%S', e.now - this_ago),
       -- A broken job waits for the year 4000; the running one is due again an hour after
       -- it started.
       CASE WHEN broken = 'Y' THEN julianday('4000-01-01')
            WHEN this_ago IS NOT NULL THEN e.now - this_ago + 1 / 24.0
            ELSE e.now + next_in END,
       CASE WHEN broken = 'Y' THEN '00:00:00'
            WHEN this_ago IS NOT NULL THEN strftime('%H:%M:%S', e.now - this_ago + 1 / 24.0)
            ELSE strftime('%H:%M:%S', e.now + next_in) END,
       total_time, broken, interval, failures, what,
       'NLS_LANGUAGE=''AMERICAN'' NLS_TERRITORY=''AMERICA'' NLS_CURRENCY=''$'' '
           || 'NLS_ISO_CURRENCY=''AMERICA'' NLS_NUMERIC_CHARACTERS=''.,'' '
           || 'NLS_DATE_FORMAT=''DD-MON-RR'' NLS_DATE_LANGUAGE=''AMERICAN'' '
           || 'NLS_SORT=''BINARY''',
       '0102000200000000', 0
  FROM j CROSS JOIN demo_x_job_env e
 ORDER BY job;

-- The running job, in the session that runs it.
INSERT INTO demo_dba_jobs_running (sid, job, failures, last_date, last_sec, this_date,
                                   this_sec, instance)
SELECT s.sid, j.job, j.failures, j.last_date, j.last_sec, j.this_date, j.this_sec, j.instance
  FROM demo_dba_jobs j
  JOIN "demo_v$lock" l ON l.type = 'JQ' AND l.id2 = j.job
  JOIN "demo_v$session" s ON s.sid = l.sid
 WHERE j.this_date IS NOT NULL;

DROP TABLE demo_x_job_env;

-- SYS.JOBSEQ: the last job number handed out, so that a removed job's number is not reused.
CREATE TABLE demo_x_jobseq (last_number INTEGER NOT NULL);
INSERT INTO demo_x_jobseq SELECT coalesce(max(job), 0) FROM demo_dba_jobs;
