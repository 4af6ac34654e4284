# arkvel_settings: the settings file and server-address rules (arkvel_lib::settings)
# and the request proxy's pure URL rules (arkvel_lib::api::validate_api_path, build_url).
if(NOT TAILNET_SUFFIX MATCHES "^\\.[^.]")
  message(FATAL_ERROR "TAILNET_SUFFIX must be a domain suffix that begins with a dot, got '${TAILNET_SUFFIX}'")
endif()
if(CONTROL_HOST STREQUAL "")
  message(FATAL_ERROR "CONTROL_HOST must name the control endpoint's host")
endif()

find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET libplist-2.0)

add_library(arkvel_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/api_url.cpp)
arkvel_warnings(arkvel_settings)
target_include_directories(arkvel_settings PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(arkvel_settings PUBLIC
  ARKVEL_CONTROL_HOST="${CONTROL_HOST}" ARKVEL_TAILNET_SUFFIX="${TAILNET_SUFFIX}")
target_link_libraries(arkvel_settings PUBLIC arkvel_url PRIVATE nlohmann_json::nlohmann_json PkgConfig::LIBPLIST)
