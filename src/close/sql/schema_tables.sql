-- Whether the plug-in's tables are there at all (a host database without the schema gives
-- NULLs, not an error).
SELECT TO_REGCLASS('finctb.versao_esquema') IS NOT NULL
       AND TO_REGCLASS('finctb.fechamento') IS NOT NULL
       AND TO_REGCLASS('finctb.fechamento_linha') IS NOT NULL
       AND TO_REGCLASS('finctb.fechamento_causa') IS NOT NULL
       AND TO_REGCLASS('finctb.fechamento_nota') IS NOT NULL
       AND TO_REGCLASS('finctb.fechamento_assinatura') IS NOT NULL
       AND TO_REGCLASS('finctb.fechamento_documento') IS NOT NULL EXISTE
