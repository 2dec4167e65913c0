// The Secret Service through libsecret: items of our schema, searched without unlocking anything.
#include "SecretKeyring.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace {

const SecretSchema* Schema()
{
    // Built on first use and kept for the process's life. SECRET_SCHEMA_NONE keeps the schema name
    // part of every match, so only items stored under this schema are found.
    static SecretSchema* schema =
        secret_schema_new("org.quelmark.MailAccount", SECRET_SCHEMA_NONE, "account", SECRET_SCHEMA_ATTRIBUTE_STRING,
                          "server", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

const SecretSchema* LinkSchema()
{
    static SecretSchema* schema = secret_schema_new("org.quelmark.CameraLink", SECRET_SCHEMA_NONE, "link",
                                                    SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return schema;
}

bool HasSessionBus()
{
    // without an address GLib would try to autolaunch a bus, which a line PC does not want
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// The service when a session bus answers; the caller unrefs it.
SecretService* Service()
{
    // Without a session bus address no connection is tried at all. Connection errors are dropped
    // and give a null service.
    if (!HasSessionBus())
        return nullptr;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    g_clear_error(&error);
    return service;
}

bool DefaultCollectionUnlocked(SecretService* service)
{
    GError* error = nullptr;
    // A missing default alias or a lookup error gives a null collection, which counts as not
    // unlocked.
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    g_clear_error(&error);
    const bool unlocked = collection && !secret_collection_get_locked(collection);
    if (collection)
        g_object_unref(collection);
    return unlocked;
}

GHashTable* Attributes(const std::string& account, const std::string& server)
{
    // The table has no destroy functions and borrows the strings' buffers, so it must be released
    // before account and server go away; unref frees only the table.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("server"), const_cast<char*>(server.c_str()));
    return attributes;
}

// The secret of the first unlocked item of `schema` matching `attributes` (which it unrefs).
std::optional<std::string> LookupItem(const SecretSchema* schema, GHashTable* attributes)
{
    SecretService* service = Service();
    if (!service) {
        g_hash_table_unref(attributes);
        return std::nullopt;
    }
    GError* error = nullptr;
    // no SECRET_SEARCH_UNLOCK: a locked item stays locked and gives nothing, never a prompt
    GList* items = secret_service_search_sync(service, schema, attributes, SECRET_SEARCH_LOAD_SECRETS, nullptr, &error);
    g_clear_error(&error);
    g_hash_table_unref(attributes);
    std::optional<std::string> secret;
    // Stops at the first unlocked item that yields a secret; later matches are ignored.
    for (GList* l = items; l && !secret; l = l->next) {
        auto* item = static_cast<SecretItem*>(l->data);
        if (secret_item_get_locked(item))
            continue;
        if (SecretValue* value = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(value, &length);
            // The length comes from the value, so a secret with embedded zero bytes is kept whole.
            secret = std::string(bytes, length);
            secret_value_unref(value);
        }
    }
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return secret;
}

// Removes the items of `schema` matching `attributes` (which it unrefs); true when none is left.
bool ClearItems(const SecretSchema* schema, GHashTable* attributes)
{
    SecretService* service = Service();
    if (!service) {
        g_hash_table_unref(attributes);
        return true;  // no service can be reached, so none holds the secret
    }
    const bool unlocked = DefaultCollectionUnlocked(service);
    g_object_unref(service);
    if (!unlocked) {
        g_hash_table_unref(attributes);
        return false;  // a locked collection cannot be changed without a prompt
    }
    GError* error = nullptr;
    secret_password_clearv_sync(schema, attributes, nullptr, &error);
    // Success is judged by the absence of an error, so finding no matching item also returns true.
    const bool cleared = error == nullptr;
    g_clear_error(&error);
    g_hash_table_unref(attributes);
    return cleared;
}

GHashTable* LinkAttributes(const std::string& link)
{
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("link"), const_cast<char*>(link.c_str()));
    return attributes;
}

}  // namespace

namespace SecretKeyring {

bool IsUsable()
{
    SecretService* service = Service();
    if (!service)
        return false;
    const bool usable = DefaultCollectionUnlocked(service);
    g_object_unref(service);
    return usable;
}

bool IsLocked()
{
    SecretService* service = Service();
    if (!service)
        return false;
    // IsLocked is not the negation of IsUsable: with no service both return false, which separates
    // "no keyring" from "locked keyring".
    const bool locked = !DefaultCollectionUnlocked(service);
    g_object_unref(service);
    return locked;
}

std::optional<std::string> Lookup(const std::string& account, const std::string& server)
{
    return LookupItem(Schema(), Attributes(account, server));
}

bool Store(const std::string& account, const std::string& server, const std::string& code)
{
    // Checking first keeps the store away from a locked collection, so it never waits on an unlock
    // prompt.
    if (!IsUsable())
        return false;
    GError* error = nullptr;
    // The label is only what a keyring manager shows; lookups go by the attributes.
    const std::string label = "quelmark mail " + account + " @ " + server;
    // The variadic attributes are name and value pairs ended by nullptr. libsecret replaces an
    // item with the same schema and attributes, so storing twice leaves one item.
    const gboolean stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), code.c_str(),
                                                       nullptr, &error, "account", account.c_str(), "server",
                                                       server.c_str(), nullptr);
    g_clear_error(&error);
    return stored;
}

bool Clear(const std::string& account, const std::string& server)
{
    return ClearItems(Schema(), Attributes(account, server));
}

std::optional<std::string> LookupLinkPassword(const std::string& link)
{
    return LookupItem(LinkSchema(), LinkAttributes(link));
}

bool StoreLinkPassword(const std::string& link, const std::string& password)
{
    if (!IsUsable())
        return false;
    GError* error = nullptr;
    // The table borrows link's buffer and is released below while link is still alive.
    GHashTable* attributes = LinkAttributes(link);
    const std::string label = "quelmark camera " + link;
    const gboolean stored = secret_password_storev_sync(LinkSchema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                        label.c_str(), password.c_str(), nullptr, &error);
    g_clear_error(&error);
    g_hash_table_unref(attributes);
    return stored;
}

// Behaves like Clear: true without a service, false when the default collection is locked.
bool ClearLinkPassword(const std::string& link) { return ClearItems(LinkSchema(), LinkAttributes(link)); }

}  // namespace SecretKeyring
