# The keychain module (arkvel_lib::keychain) joins the backends' library, and the key-store mode
# gets its own library. Included from server/CMakeLists.txt.
pkg_check_modules(ARKVEL_KEYCHAIN_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)

target_sources(arkvel_keychain PRIVATE ${CMAKE_CURRENT_LIST_DIR}/keychain.cpp)
target_link_libraries(arkvel_keychain PRIVATE PkgConfig::ARKVEL_KEYCHAIN_PLIST)

add_library(arkvel_store_token STATIC ${PROJECT_SOURCE_DIR}/shell/store_token.cpp)
arkvel_warnings(arkvel_store_token)
target_include_directories(arkvel_store_token PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(arkvel_store_token PUBLIC arkvel_keychain PRIVATE arkvel_settings)

if(BUILD_TESTING)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/keychain ${PROJECT_BINARY_DIR}/tests/keychain)
endif()
