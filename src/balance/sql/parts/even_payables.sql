-- The open payables of suppliers of an even code (a title without one counts as even), one
-- half of them: the host's open-amount function is most of their time, and each half runs
-- on a connection of its own. Halved by supplier, not by title, so that a supplier's rows
-- stay in one half and the outer levels meet no more rows than with the titles whole.
AND COALESCE(MOD(T.CODIGO_FORNECEDOR, 2), 0) = 0
