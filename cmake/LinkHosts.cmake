# Hosts of the outside links the shell opens and the page builds (see README "Build settings").
# One set of cache values feeds both: the shell's link rules as compile definitions
# (ARKVEL_LINK_HOST_DEFINES) and the interface build as environment (ARKVEL_WEB_LINK_ENV).
set(LOOKUP_BOT_USERNAME "dyxless_bot" CACHE STRING
    "Telegram user name of the lookup bot (the page opens the same one)")
set(YANDEX_MAPS_HOSTS "yandex.ru;yandex.com" CACHE STRING
    "The two hosts of Yandex Maps organisation cards: Russian domain;international domain")
set(TWOGIS_HOST "2gis.ru" CACHE STRING "Host of 2GIS firm cards")
set(REGISTRY_HOSTS "www.rusprofile.ru;rusprofile.ru" CACHE STRING
    "The two hosts of the business-registry service: company cards;its other domain")
set(TELEGRAM_LINK_HOST "t.me" CACHE STRING "Host of Telegram's public chat links")
set(WHATSAPP_LINK_HOST "wa.me" CACHE STRING "Host of WhatsApp's click-to-chat links")
set(MAX_LINK_HOST "max.ru" CACHE STRING "Host of the MAX messenger's chat links")
foreach(pair YANDEX_MAPS_HOSTS REGISTRY_HOSTS)
  list(LENGTH ${pair} _count)
  if(NOT _count EQUAL 2)
    message(FATAL_ERROR "${pair} must name exactly two hosts separated by ';', got '${${pair}}'")
  endif()
endforeach()
foreach(host LOOKUP_BOT_USERNAME TWOGIS_HOST TELEGRAM_LINK_HOST WHATSAPP_LINK_HOST MAX_LINK_HOST)
  if(${host} STREQUAL "")
    message(FATAL_ERROR "${host} must not be empty")
  endif()
endforeach()
list(GET YANDEX_MAPS_HOSTS 0 _yandex0)
list(GET YANDEX_MAPS_HOSTS 1 _yandex1)
list(GET REGISTRY_HOSTS 0 _registry0)
list(GET REGISTRY_HOSTS 1 _registry1)

# Name and value of each setting, in the form both sides take.
set(_link_settings
  LOOKUP_BOT_USERNAME "${LOOKUP_BOT_USERNAME}"
  YANDEX_MAPS_HOST_0 "${_yandex0}" YANDEX_MAPS_HOST_1 "${_yandex1}"
  TWOGIS_HOST "${TWOGIS_HOST}"
  REGISTRY_HOST_0 "${_registry0}" REGISTRY_HOST_1 "${_registry1}"
  TELEGRAM_LINK_HOST "${TELEGRAM_LINK_HOST}" WHATSAPP_LINK_HOST "${WHATSAPP_LINK_HOST}"
  MAX_LINK_HOST "${MAX_LINK_HOST}")
set(ARKVEL_LINK_HOST_DEFINES "")
set(ARKVEL_WEB_LINK_ENV "")
set(_link_env_file "")
list(LENGTH _link_settings _count)
math(EXPR _last "${_count} - 1")
foreach(i RANGE 0 ${_last} 2)
  math(EXPR j "${i} + 1")
  list(GET _link_settings ${i} _name)
  list(GET _link_settings ${j} _value)
  list(APPEND ARKVEL_LINK_HOST_DEFINES "ARKVEL_${_name}=\"${_value}\"")
  list(APPEND ARKVEL_WEB_LINK_ENV "VITE_ARKVEL_${_name}=${_value}")
  string(APPEND _link_env_file "VITE_ARKVEL_${_name}=${_value}\n")
endforeach()
# What the interface build receives, for the test that checks both sides agree; rewritten
# only when a value changed, so that a new configure alone does not rebuild the interface.
file(WRITE ${CMAKE_BINARY_DIR}/web-link-hosts.env.new "${_link_env_file}")
configure_file(${CMAKE_BINARY_DIR}/web-link-hosts.env.new ${CMAKE_BINARY_DIR}/web-link-hosts.env COPYONLY)
