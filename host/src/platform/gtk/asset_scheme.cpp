/*
 * Serves the embedded bundle through a custom URI scheme in the web engine. Each request is
 * answered by core::answer_asset_request. Its status, reason, headers and body are copied into an
 * engine response, and an unknown path finishes the request with a not-found error.
 */
#include "platform/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <iostream>
#include <memory>
#include <string>

#include "core/asset_handler.hpp"
#include "core/bundle.hpp"
#include "core/host_config.hpp"
#include "platform/gtk/glib_handles.hpp"

namespace tolvex::gtk {
namespace {

void write_diagnostic(std::string_view line) {
  std::cerr << line << std::flush;
}

void answer(WebKitURISchemeRequest* request, gpointer) {
  // Diagnostics from the asset handler go to standard error and are flushed after each line.
  const auto response = core::answer_asset_request(webkit_uri_scheme_request_get_uri(request), core::embedded_bundle(),
                                                   core::app_origin, write_diagnostic);
  // No response means the path is not in the bundle, so the page sees a load error rather than an
  // HTTP status.
  if (!response) {
    ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not part of the application"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }

  using BytesPtr = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>;
  // g_bytes_new copies the body, so the reply does not depend on the response object once this
  // function returns.
  const BytesPtr bytes(g_bytes_new(response->body.data(), response->body.size()), &g_bytes_unref);
  // The stream keeps its own reference to the bytes, so releasing the local handle at scope end
  // leaves the data alive.
  ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  ObjectPtr<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response->body.size())));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response->status), response->reason.c_str());

  // The type must be set both ways: the engine needs the first for top-level loads, scripts
  // only see the header.
  const std::string content_type(response->header("content-type"));
  webkit_uri_scheme_response_set_content_type(reply.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response->headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  const std::string scheme(core::app_scheme);
  // No user data and no destroy callback are needed: answer reads everything it uses from global
  // state.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marking the scheme secure and CORS-enabled lets bundle pages use features limited to secure
  // contexts and make cross-origin requests from this origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tolvex::gtk
