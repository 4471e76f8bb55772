-- Parameter values that one session set with ALTER SESSION; v$parameter shows them to that
-- session only. Rows go when the session ends.
CREATE TABLE demo_x_session_parameter (
    sid INTEGER, name TEXT, value TEXT, display_value TEXT, PRIMARY KEY (sid, name)
);
