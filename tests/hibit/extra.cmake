# The recorded bakes of the shipped art, read (and rewritten on request) by ArtSetTest.
target_compile_definitions(test_hibit PRIVATE KESTROVAN_ART_HASH_DIR="${dir}/art-hashes")
