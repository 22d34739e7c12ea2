# Names glibc's version GLIBC_ABI_DT_RELR as needed by the module linked with this object: the
# loader refuses packed relative relocations (DT_RELR) in a module that does not, and lld 14
# does not add the need itself. The reference makes no relocation and no code.
	.symver qv_abi_dt_relr, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR
	.section .note.GNU-stack,"",@progbits
	.section .rodata.qv_abi_dt_relr,"a",@progbits
	.reloc ., R_X86_64_NONE, qv_abi_dt_relr
