#include "platform/keychain/secret_service.h"

#include "platform/keychain/interaction.h"

#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::keychain {
namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using OwnedValue = std::unique_ptr<SecretValue, ValueUnref>;

struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using OwnedTable = std::unique_ptr<GHashTable, TableUnref>;

struct StrvFree {
  void operator()(gchar** strv) const { g_strfreev(strv); }
};

// Matching by attributes only (no schema name), so items written by other tools match too.
const SecretSchema item_schema = {
    "local.arkvel.control.GenericPassword",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Error domain of a prompt this program refused to show.
GQuark prompt_refused_quark() { return g_quark_from_static_string("arkvel-keychain-prompt-refused"); }

}  // namespace
}  // namespace platform::keychain

// A Secret Service proxy whose every prompt fails at once: libsecret routes all prompts (unlock,
// create a collection, confirm a deletion) through these class methods, so none can ever appear.
extern "C" {
struct ArkvelNoPromptService {
  SecretService parent;
};
struct ArkvelNoPromptServiceClass {
  SecretServiceClass parent_class;
};
}

G_DEFINE_TYPE(ArkvelNoPromptService, arkvel_no_prompt_service, SECRET_TYPE_SERVICE)

static GVariant* refuse_prompt_sync(SecretService*, SecretPrompt*, GCancellable*, const GVariantType*, GError** error) {
  g_set_error_literal(error, platform::keychain::prompt_refused_quark(), 1, "keychain prompts are refused");
  return nullptr;
}

static void refuse_prompt_async(SecretService* self, SecretPrompt*, const GVariantType*, GCancellable* cancellable,
                                GAsyncReadyCallback callback, gpointer data) {
  GTask* task = g_task_new(self, cancellable, callback, data);
  g_task_return_new_error(task, platform::keychain::prompt_refused_quark(), 1, "keychain prompts are refused");
  g_object_unref(task);
}

static GVariant* refuse_prompt_finish(SecretService*, GAsyncResult* result, GError** error) {
  return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

static void arkvel_no_prompt_service_class_init(ArkvelNoPromptServiceClass* klass) {
  klass->parent_class.prompt_sync = refuse_prompt_sync;
  klass->parent_class.prompt_async = refuse_prompt_async;
  klass->parent_class.prompt_finish = refuse_prompt_finish;
}

static void arkvel_no_prompt_service_init(ArkvelNoPromptService*) {}

namespace platform::keychain {
namespace {

// The keychain status for a failure of the Secret Service or of the way to it.
Status status_of(const GError* error) {
  if (error->domain == prompt_refused_quark()) return status::interaction_not_allowed;
  if (error->domain == SECRET_ERROR) {
    if (error->code == SECRET_ERROR_IS_LOCKED) return status::interaction_not_allowed;
    if (error->code == SECRET_ERROR_NO_SUCH_OBJECT) return status::item_not_found;
    return status::internal_component;
  }
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_ACCESS_DENIED:
      case G_DBUS_ERROR_AUTH_FAILED:
        return status::auth_failed;
      case G_DBUS_ERROR_UNKNOWN_OBJECT:
        return status::item_not_found;
      case G_DBUS_ERROR_FAILED:
      case G_DBUS_ERROR_NO_MEMORY:
      case G_DBUS_ERROR_INVALID_ARGS:
      case G_DBUS_ERROR_INVALID_SIGNATURE:
      case G_DBUS_ERROR_UNKNOWN_PROPERTY:
      case G_DBUS_ERROR_PROPERTY_READ_ONLY:
        return status::internal_component;
      default:
        // No such service, no reply, no bus, ...: there is no usable Secret Service.
        return status::no_default_keychain;
    }
  }
  if (error->domain == G_IO_ERROR) {
    // A D-Bus error name nobody registered is the service's own failure; every other I/O error
    // (no bus, closed, timed out, our own time limit) means the service cannot be reached.
    return error->code == G_IO_ERROR_DBUS_ERROR ? status::internal_component : status::no_default_keychain;
  }
  return status::internal_component;
}

// One backend call: a private main context on the calling thread, in which libsecret's
// asynchronous calls run one after the other, all under one time limit. Past the limit the
// cancellable fires, the pending call completes with an error, and so does every later one.
class Call {
public:
  explicit Call(std::chrono::milliseconds limit) : context_(g_main_context_new()), cancellable_(g_cancellable_new()) {
    g_main_context_push_thread_default(context_);
    timer_ = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(
        timer_,
        [](gpointer cancellable) -> gboolean {
          g_cancellable_cancel(G_CANCELLABLE(cancellable));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(cancellable_), g_object_unref);
    g_source_attach(timer_, context_);
  }

  ~Call() {
    // Run what dropping this call's objects left behind, such as the release of their signal
    // subscriptions, which GDBus hands to the context the subscriptions were made in.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_source_destroy(timer_);
    g_source_unref(timer_);
    g_object_unref(cancellable_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Starts one asynchronous call (given the cancellable, callback and its data) and runs this
  // context until it completes; answers its result.
  template <class Start>
  Owned<GAsyncResult> run(Start&& start) {
    GAsyncResult* result = nullptr;
    std::forward<Start>(start)(cancellable_, &Call::completed, &result);
    while (result == nullptr) g_main_context_iteration(context_, TRUE);
    return Owned<GAsyncResult>(result);
  }

private:
  static void completed(GObject*, GAsyncResult* result, gpointer slot) {
    *static_cast<GAsyncResult**>(slot) = G_ASYNC_RESULT(g_object_ref(result));
  }

  GMainContext* context_;
  GCancellable* cancellable_;
  GSource* timer_ = nullptr;
};

std::expected<Owned<SecretService>, Status> open_service(Call& call) {
  auto result = call.run([](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_service_open(arkvel_no_prompt_service_get_type(), nullptr, SECRET_SERVICE_NONE, cancellable, done, data);
  });
  GError* error = nullptr;
  SecretService* service = secret_service_open_finish(result.get(), &error);
  if (service == nullptr) {
    OwnedError owned(error);
    return std::unexpected(owned ? status_of(owned.get()) : status::no_default_keychain);
  }
  return Owned<SecretService>(service);
}

struct Matches {
  std::vector<std::string> unlocked;
  std::vector<std::string> locked;
};

std::vector<std::string> paths_of(gchar** paths) {
  std::unique_ptr<gchar*, StrvFree> owned(paths);
  std::vector<std::string> out;
  for (gchar** path = paths; path != nullptr && *path != nullptr; ++path) out.emplace_back(*path);
  return out;
}

// Searches every collection without unlocking anything.
std::expected<Matches, Status> search(Call& call, SecretService* service, const ItemKey& key) {
  std::string service_name(key.service);
  std::string account(key.account);
  OwnedTable attributes(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(attributes.get(), const_cast<char*>("service"), service_name.data());
  g_hash_table_insert(attributes.get(), const_cast<char*>("account"), account.data());
  auto result = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_service_search_for_dbus_paths(service, &item_schema, attributes.get(), cancellable, done, data);
  });
  GError* error = nullptr;
  gchar** unlocked = nullptr;
  gchar** locked = nullptr;
  if (!secret_service_search_for_dbus_paths_finish(service, result.get(), &unlocked, &locked, &error)) {
    OwnedError owned(error);
    return std::unexpected(status_of(owned.get()));
  }
  return Matches{paths_of(unlocked), paths_of(locked)};
}

// The status of a search that found no unlocked item.
Status none_unlocked(const Matches& matches) {
  return matches.locked.empty() ? status::item_not_found : status::interaction_not_allowed;
}

std::expected<Owned<SecretItem>, Status> load_item(Call& call, SecretService* service, const std::string& path) {
  auto result = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_item_new_for_dbus_path(service, path.c_str(), SECRET_ITEM_NONE, cancellable, done, data);
  });
  GError* error = nullptr;
  SecretItem* item = secret_item_new_for_dbus_path_finish(result.get(), &error);
  if (item == nullptr) {
    OwnedError owned(error);
    return std::unexpected(owned ? status_of(owned.get()) : status::item_not_found);
  }
  return Owned<SecretItem>(item);
}

// Of several matching unlocked items, the one changed last (the first of equals): the same one
// for reading its date, its data and for updating it.
std::expected<Owned<SecretItem>, Status> newest_unlocked(Call& call, SecretService* service, const Matches& matches) {
  if (matches.unlocked.empty()) return std::unexpected(none_unlocked(matches));
  Owned<SecretItem> newest;
  for (const auto& path : matches.unlocked) {
    auto item = load_item(call, service, path);
    if (!item) return std::unexpected(item.error());
    if (!newest || secret_item_get_modified(item->get()) > secret_item_get_modified(newest.get())) {
      newest = std::move(*item);
    }
  }
  if (secret_item_get_locked(newest.get())) return std::unexpected(status::interaction_not_allowed);
  return newest;
}

// Ends the transfer session opened for a secret; the service would otherwise keep it until the
// program leaves the bus.
void close_session(Call& call, SecretService* service) {
  const gchar* session = secret_service_get_session_dbus_path(service);
  if (session == nullptr) return;
  GDBusConnection* connection = g_dbus_proxy_get_connection(G_DBUS_PROXY(service));
  auto result = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    g_dbus_connection_call(connection, g_dbus_proxy_get_name(G_DBUS_PROXY(service)), session,
                           "org.freedesktop.Secret.Session", "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           -1, cancellable, done, data);
  });
  // Closing is tidying up: its failure changes nothing for the caller.
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(connection, result.get(), &error);
  if (reply != nullptr) g_variant_unref(reply);
  if (error != nullptr) g_error_free(error);
}

OwnedValue secret_value_of(std::string_view data) {
  return OwnedValue(secret_value_new(data.data(), static_cast<gssize>(data.size()), "text/plain"));
}

}  // namespace

Status SecretServiceBackend::set_user_interaction_allowed(bool allowed) {
  return platform::keychain::set_user_interaction_allowed(allowed);
}

AttributesAnswer SecretServiceBackend::find_attributes(const ItemKey& key) {
  Call call(limit_);
  auto service = open_service(call);
  if (!service) return {service.error(), {}};
  auto matches = search(call, service->get(), key);
  if (!matches) return {matches.error(), {}};
  auto item = newest_unlocked(call, service->get(), *matches);
  if (!item) return {item.error(), {}};
  ItemAttributes attributes;
  attributes.reference = ItemRef{g_dbus_proxy_get_object_path(G_DBUS_PROXY(item->get()))};
  if (guint64 modified = secret_item_get_modified(item->get()); modified != 0) {
    attributes.modified = static_cast<double>(modified) - unix_to_2001_offset;
  }
  return {status::success, std::move(attributes)};
}

DataAnswer SecretServiceBackend::read_data(const ItemKey& key) {
  Call call(limit_);
  auto service = open_service(call);
  if (!service) return {service.error(), {}};
  auto matches = search(call, service->get(), key);
  if (!matches) return {matches.error(), {}};
  auto item = newest_unlocked(call, service->get(), *matches);
  if (!item) return {item.error(), {}};
  const gchar* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item->get()));
  auto result = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
    secret_service_get_secret_for_dbus_path(service->get(), path, cancellable, done, data);
  });
  GError* error = nullptr;
  OwnedValue value(secret_service_get_secret_for_dbus_path_finish(service->get(), result.get(), &error));
  OwnedError owned_error(error);
  close_session(call, service->get());
  if (owned_error) return {status_of(owned_error.get()), {}};
  // The service gives no secret for an item that got locked meanwhile.
  if (!value) return {status::interaction_not_allowed, {}};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return {status::success, std::string(bytes, length)};
}

AccessAnswer SecretServiceBackend::copy_access(const ItemRef&) { return {status::unimplemented, std::nullopt}; }

std::optional<CodeRef> SecretServiceBackend::copy_self() { return std::nullopt; }

std::optional<std::string> SecretServiceBackend::signing_team(const CodeRef&) { return std::nullopt; }

Status SecretServiceBackend::check_validity(const CodeRef&, const Requirement&) { return status::unimplemented; }

Status SecretServiceBackend::update(const ItemKey& key, std::string_view data) {
  Call call(limit_);
  auto service = open_service(call);
  if (!service) return service.error();
  auto matches = search(call, service->get(), key);
  if (!matches) return matches.error();
  auto item = newest_unlocked(call, service->get(), *matches);
  if (!item) return item.error();
  OwnedValue value = secret_value_of(data);
  auto result = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer user_data) {
    secret_item_set_secret(item->get(), value.get(), cancellable, done, user_data);
  });
  GError* error = nullptr;
  bool stored = secret_item_set_secret_finish(item->get(), result.get(), &error);
  OwnedError owned_error(error);
  close_session(call, service->get());
  if (!stored) return owned_error ? status_of(owned_error.get()) : status::internal_component;
  return status::success;
}

Status SecretServiceBackend::remove(const ItemKey& key) {
  Call call(limit_);
  auto service = open_service(call);
  if (!service) return service.error();
  auto matches = search(call, service->get(), key);
  if (!matches) return matches.error();
  if (matches->unlocked.empty()) return none_unlocked(*matches);
  for (const auto& path : matches->unlocked) {
    auto result = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
      secret_service_delete_item_dbus_path(service->get(), path.c_str(), cancellable, done, data);
    });
    GError* error = nullptr;
    if (!secret_service_delete_item_dbus_path_finish(service->get(), result.get(), &error)) {
      OwnedError owned(error);
      return owned ? status_of(owned.get()) : status::internal_component;
    }
  }
  return status::success;
}

Status SecretServiceBackend::add(const ItemKey& key, std::string_view data) {
  Call call(limit_);
  auto service = open_service(call);
  if (!service) return service.error();

  auto alias = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer user_data) {
    secret_service_read_alias_dbus_path(service->get(), "default", cancellable, done, user_data);
  });
  GError* error = nullptr;
  std::unique_ptr<gchar, decltype(&g_free)> collection(
      secret_service_read_alias_dbus_path_finish(service->get(), alias.get(), &error), &g_free);
  if (error != nullptr) {
    OwnedError owned(error);
    return status_of(owned.get());
  }
  // No default collection: making one would need a window.
  if (!collection || g_strcmp0(collection.get(), "/") == 0) return status::no_default_keychain;

  GVariantBuilder attributes;
  g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
  std::string service_name(key.service);
  std::string account(key.account);
  g_variant_builder_add(&attributes, "{ss}", "service", service_name.c_str());
  g_variant_builder_add(&attributes, "{ss}", "account", account.c_str());
  OwnedTable properties(
      g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, reinterpret_cast<GDestroyNotify>(g_variant_unref)));
  // The item is labelled with its service, as the keychain labels an item added without a label.
  g_hash_table_insert(properties.get(), const_cast<char*>("org.freedesktop.Secret.Item.Label"),
                      g_variant_ref_sink(g_variant_new_string(service_name.c_str())));
  g_hash_table_insert(properties.get(), const_cast<char*>("org.freedesktop.Secret.Item.Attributes"),
                      g_variant_ref_sink(g_variant_builder_end(&attributes)));

  OwnedValue value = secret_value_of(data);
  auto result = call.run([&](GCancellable* cancellable, GAsyncReadyCallback done, gpointer user_data) {
    secret_service_create_item_dbus_path(service->get(), collection.get(), properties.get(), value.get(),
                                         SECRET_ITEM_CREATE_NONE, cancellable, done, user_data);
  });
  std::unique_ptr<gchar, decltype(&g_free)> created(
      secret_service_create_item_dbus_path_finish(service->get(), result.get(), &error), &g_free);
  OwnedError owned_error(error);
  close_session(call, service->get());
  if (!created) return owned_error ? status_of(owned_error.get()) : status::internal_component;
  return status::success;
}

}  // namespace platform::keychain
