# Makes what the release feed serves: a gzip tar archive holding the one file "arkvel", and,
# given a minisign secret key file, its signature in the feed's form (the base64 text of the
# .minisig file). Run by the `release` target:
#   cmake -DPROGRAM=<program> -DOUT=<folder> -DNAME=<archive name> [-DKEY=<secret key file>
#         -DMINISIGN=<minisign>] -P release.cmake
set(stage "${OUT}/stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY_FILE "${PROGRAM}" "${stage}/arkvel")
file(CHMOD "${stage}/arkvel" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(archive "${OUT}/${NAME}")
file(REMOVE "${archive}" "${archive}.minisig" "${archive}.sig")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${archive}" --format=gnutar arkvel
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE failed)
file(REMOVE_RECURSE "${stage}")
if(failed)
  message(FATAL_ERROR "cannot make ${archive}")
endif()
message(STATUS "release archive: ${archive}")
if(KEY)
  execute_process(COMMAND "${MINISIGN}" -S -s "${KEY}" -m "${archive}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "minisign could not sign ${archive}")
  endif()
  # The feed carries the signature file as base64 text.
  execute_process(COMMAND base64 -w0 "${archive}.minisig" OUTPUT_FILE "${archive}.sig" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot write ${archive}.sig")
  endif()
  message(STATUS "feed signature: ${archive}.sig")
endif()
