# arkvel_api: the HTTP engine, answer text, requests to the server and the request proxy
# (arkvel_lib::api), and the installation report (arkvel_lib::install); arkvel_server: the
# server access of the shell (address, key cache, settings commands). Included from
# server/CMakeLists.txt.
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

add_library(arkvel_api STATIC
  ${CMAKE_CURRENT_LIST_DIR}/http_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/answer_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/proxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/install_report.cpp)
arkvel_warnings(arkvel_api)
# g++ 12 wrongly reports asio's coroutine frames (class-specific operator new and sized
# delete) as mismatched once it inlines one coroutine into another.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(arkvel_api PRIVATE -Wno-mismatched-new-delete)
endif()
target_include_directories(arkvel_api PUBLIC ${PROJECT_SOURCE_DIR})
# asio decides between aligned_alloc and operator new by a macro of the standard library that
# only exists once a standard header is in; translation units that include asio first and
# those that do not would mix the two for the same coroutine frames. One choice for all.
target_compile_definitions(arkvel_api PUBLIC ASIO_DISABLE_STD_ALIGNED_ALLOC)
target_link_libraries(arkvel_api PUBLIC arkvel_settings arkvel_runtime arkvel_text nlohmann_json::nlohmann_json
  PRIVATE CURL::libcurl)

add_library(arkvel_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_commands.cpp)
arkvel_warnings(arkvel_server)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(arkvel_server PRIVATE -Wno-mismatched-new-delete)  # as for arkvel_api
endif()
target_include_directories(arkvel_server PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(arkvel_server PUBLIC arkvel_api arkvel_keychain arkvel_settings arkvel_runtime
  PRIVATE nlohmann_json::nlohmann_json)
