-- The instance itself: DUAL's row and the installed options.
INSERT INTO "demo_dual" (dummy) VALUES ('X');

CREATE TABLE demo_x_option (parameter TEXT PRIMARY KEY, value TEXT);
INSERT INTO demo_x_option (parameter, value) VALUES
  ('Partitioning', 'TRUE'), ('Objects', 'TRUE'), ('Real Application Clusters', 'FALSE'),
  ('Advanced replication', 'TRUE'), ('Bit-mapped indexes', 'TRUE'),
  ('Connection multiplexing', 'TRUE'), ('Connection pooling', 'TRUE'),
  ('Database queuing', 'TRUE'), ('Incremental backup and recovery', 'TRUE'),
  ('Instead-of triggers', 'TRUE'), ('Parallel backup and recovery', 'TRUE'),
  ('Parallel execution', 'TRUE'), ('Parallel load', 'TRUE'), ('Point-in-time tablespace recovery', 'TRUE'),
  ('Fine-grained access control', 'TRUE'), ('Proxy authentication/authorization', 'TRUE'),
  ('Change Data Capture', 'TRUE'), ('Plan Stability', 'TRUE'), ('Online Index Build', 'TRUE'),
  ('Coalesce Index', 'TRUE'), ('Managed Standby', 'TRUE'), ('Materialized view rewrite', 'TRUE'),
  ('Database resource manager', 'TRUE'), ('Spatial', 'TRUE'), ('Automatic Storage Management', 'FALSE'),
  ('Export transportable tablespaces', 'TRUE'), ('Transparent Application Failover', 'TRUE'),
  ('Fast-Start Fault Recovery', 'TRUE'), ('Sample Scan', 'TRUE'), ('Duplexed backups', 'TRUE'),
  ('Java', 'TRUE'), ('OLAP Window Functions', 'TRUE'), ('Block Media Recovery', 'TRUE'),
  ('Fine-grained Auditing', 'TRUE'), ('Application Role', 'TRUE'), ('Enterprise User Security', 'TRUE'),
  ('Oracle Data Guard', 'TRUE'), ('Oracle Label Security', 'FALSE'), ('OLAP', 'TRUE'),
  ('Basic Compression', 'TRUE'), ('Join index', 'TRUE'), ('Trial Recovery', 'TRUE'),
  ('Data Mining', 'TRUE'), ('Online Redefinition', 'TRUE'), ('Streams Capture', 'TRUE'),
  ('File Mapping', 'TRUE'), ('Block Change Tracking', 'TRUE'), ('Flashback Table', 'TRUE'),
  ('Flashback Database', 'TRUE'), ('Transparent Data Encryption', 'TRUE'),
  ('Backup Encryption', 'TRUE'), ('Unused Block Compression', 'TRUE'),
  ('Oracle Database Vault', 'FALSE'), ('Result Cache', 'TRUE'), ('SQL Plan Management', 'TRUE'),
  ('SecureFiles Encryption', 'TRUE'), ('Real Application Testing', 'TRUE'),
  ('Flashback Data Archive', 'TRUE'), ('DICOM', 'TRUE'), ('Active Data Guard', 'TRUE'),
  ('Server Flash Cache', 'TRUE'), ('Advanced Compression', 'TRUE'), ('XStream', 'TRUE'),
  ('Deferred Segment Creation', 'TRUE');
