-- Every change of a till line names its day in pos_t_changed_day, whatever
-- program wrote it: the lines a statement added their days, the lines it
-- deleted theirs, the lines whose figures, warehouse, item, kind or time it
-- changed the day before and the day after (a line as it was and as it is
-- are told apart by every such column and its serial). One trigger a
-- statement, over the statement's lines; a waiting day-end's mark of a day
-- is waited for (the day comes back once that day-end is done).
--
-- The lines a statement deleted, and those whose warehouse, item or day it
-- changed, mark the day they left in pos_t_gone_key_day: a key of that day's
-- sums may have no line any more. An added line marks nothing.

CREATE OR REPLACE FUNCTION pos_f_saleflow_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO pos_t_changed_day (oper_date, day_from, day_to)
    SELECT to_char(d, 'YYYYMMDD'), d, d + interval '1 day'
      FROM (SELECT DISTINCT date_trunc('day', oper_date) AS d FROM added
             WHERE oper_date IS NOT NULL) l
    ON CONFLICT (oper_date) DO NOTHING;
    RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION pos_f_saleflow_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO pos_t_changed_day (oper_date, day_from, day_to)
    SELECT to_char(d, 'YYYYMMDD'), d, d + interval '1 day'
      FROM (SELECT DISTINCT date_trunc('day', oper_date) AS d FROM removed
             WHERE oper_date IS NOT NULL) l
    ON CONFLICT (oper_date) DO NOTHING;
    INSERT INTO pos_t_gone_key_day (oper_date)
    SELECT DISTINCT to_char(oper_date, 'YYYYMMDD') FROM removed WHERE oper_date IS NOT NULL
    ON CONFLICT (oper_date) DO NOTHING;
    RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION pos_f_saleflow_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO pos_t_changed_day (oper_date, day_from, day_to)
    SELECT to_char(d, 'YYYYMMDD'), d, d + interval '1 day'
      FROM (SELECT DISTINCT date_trunc('day', oper_date) AS d
              FROM ((SELECT com_no, branch_no, item_no, oper_date, sell_way, sale_price,
                            source_price, sale_qnty, sale_money FROM before_rows
                     EXCEPT
                     SELECT com_no, branch_no, item_no, oper_date, sell_way, sale_price,
                            source_price, sale_qnty, sale_money FROM after_rows)
                    UNION ALL
                    (SELECT com_no, branch_no, item_no, oper_date, sell_way, sale_price,
                            source_price, sale_qnty, sale_money FROM after_rows
                     EXCEPT
                     SELECT com_no, branch_no, item_no, oper_date, sell_way, sale_price,
                            source_price, sale_qnty, sale_money FROM before_rows)) c
             WHERE oper_date IS NOT NULL) l
    ON CONFLICT (oper_date) DO NOTHING;
    INSERT INTO pos_t_gone_key_day (oper_date)
    SELECT DISTINCT to_char(d, 'YYYYMMDD')
      FROM (SELECT com_no, branch_no, item_no, date_trunc('day', oper_date) AS d FROM before_rows
            EXCEPT
            SELECT com_no, branch_no, item_no, date_trunc('day', oper_date) FROM after_rows) m
     WHERE d IS NOT NULL
    ON CONFLICT (oper_date) DO NOTHING;
    RETURN NULL;
END $$;

CREATE OR REPLACE TRIGGER pos_tr_saleflow_added AFTER INSERT ON pos_t_saleflow
    REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION pos_f_saleflow_added();
CREATE OR REPLACE TRIGGER pos_tr_saleflow_removed AFTER DELETE ON pos_t_saleflow
    REFERENCING OLD TABLE AS removed FOR EACH STATEMENT EXECUTE FUNCTION pos_f_saleflow_removed();
CREATE OR REPLACE TRIGGER pos_tr_saleflow_changed AFTER UPDATE ON pos_t_saleflow
    REFERENCING OLD TABLE AS before_rows NEW TABLE AS after_rows
    FOR EACH STATEMENT EXECUTE FUNCTION pos_f_saleflow_changed();
