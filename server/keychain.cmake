# The keychain module (arkvel_lib::keychain): the algorithm over the platform's backends.
# Included from server/CMakeLists.txt.
pkg_check_modules(ARKVEL_KEYCHAIN_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)

add_library(arkvel_keychain STATIC ${CMAKE_CURRENT_LIST_DIR}/keychain.cpp)
arkvel_warnings(arkvel_keychain)
target_include_directories(arkvel_keychain PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(arkvel_keychain PUBLIC arkvel_keychain_backends PRIVATE PkgConfig::ARKVEL_KEYCHAIN_PLIST arkvel_text)
