-- The open receivables of clients of an even code (a title without one counts as even), one
-- half of them: the host's open-amount function is most of their time, and each half runs
-- on a connection of its own. Halved by client, not by title, so that a client's rows stay
-- in one half and the outer levels meet no more rows than with the titles whole.
AND COALESCE(MOD(T.CODIGO_CLIENTE, 2), 0) = 0
