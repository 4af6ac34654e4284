/*
 * Maps each updater failure to the sentence shown to the user. The kind alone decides, except that
 * Http also looks at timed_out and Network at the description.
 */
#include "platform/updater/error.h"

namespace platform::updater {

std::string describe(const Error& error) {
  switch (error.kind) {
    case ErrorKind::Io:
      return "Не удалось записать обновление на диск";
    case ErrorKind::FeedUnavailable:
    case ErrorKind::FeedInvalid:
      return "Сервер обновлений не отдал описание выпуска";
    case ErrorKind::Http:
      return error.timed_out ? "Сервер обновлений отвечает слишком долго" : "Нет связи с сервером обновлений";
    case ErrorKind::NoPlatform:
      // The platform's word for "this Mac".
      return "В описании выпуска нет сборки для этого компьютера";
    case ErrorKind::Network:
      // Rewording the English description can change the sentence: without "status" in it, the
      // failure reads as a lost connection.
      return error.description.find("status") != std::string::npos ? "Сервер обновлений не отдал архив обновления"
                                                                   : "Нет связи с сервером обновлений";
    case ErrorKind::Signature:
      return "Подпись обновления не сошлась — такое обновление не ставится";
    case ErrorKind::InsecureUrl:
      return "Адрес обновлений должен начинаться с https://";
    case ErrorKind::Config:
    case ErrorKind::NoEndpoint:
    case ErrorKind::BadUrl:
    case ErrorKind::TooLarge:
    case ErrorKind::Cancelled:
    case ErrorKind::ArchiveInvalid:
    case ErrorKind::ArchiveNoProgram:
    case ErrorKind::Restart:
      return "Не удалось обновиться";
  }
  // Reached only for a value outside the enumerators. With no default label above, compilers can
  // warn when a new kind lacks a case.
  return "Не удалось обновиться";
}

}  // namespace platform::updater
