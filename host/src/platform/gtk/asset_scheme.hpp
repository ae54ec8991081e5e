#pragma once

#include <webkit2/webkit2.h>

namespace tolvex::gtk {

// Serves the embedded bundle under the app-local origin for every view of `context`.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace tolvex::gtk
