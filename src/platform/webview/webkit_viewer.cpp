// The WebKitGTK viewer. Pages come from a URI scheme of the viewer's own, served from the
// drive map's files through the platform's file calls, so a page and its icons load as
// on the original platform whatever the letter case of their names. Nothing reaches the
// network: every other address is refused when the page asks for it, the pages carry a
// content security policy that allows only the viewer's scheme, and the web context's
// proxy is a local port where nobody answers, so that not even a request that slips
// through leaves the machine. Page scripts are off; a script of the viewer's own reports
// each address the policy refused.
//
// Events: a click on a link is not followed; the viewer reports it (WXVN_ANCHOR) and the
// program loads the target itself. The title is reported when WebKit knows it, after the
// load; a page that cannot be loaded is WXVN_LOADERROR, a file it names that cannot be,
// or a refused address, WXVN_RESOURCEERROR.
//
// Sections: the web context; serving files; signals; the backend's calls.
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file_io.h"
#include "platform/pm/gtk_embed.h"
#include "platform/webview/viewer_address.h"
#include "platform/webview/viewer_state.h"

namespace quince::webview {

namespace {

constexpr char kWindowKey[] = "quince-viewer-window";
// Where the web context's requests for other addresses go: a local port (the discard
// service's) where nobody is expected to answer.
constexpr char kNowhereProxy[] = "http://127.0.0.1:9";
constexpr char kPolicy[] = "default-src quince: data: 'unsafe-inline'; form-action 'none'";
constexpr char kRefusedHandler[] = "quinceRefused";
// Runs in every page before the page itself: tells the viewer of each refused address.
constexpr char kRefusedReporter[] =
    "document.addEventListener('securitypolicyviolation', function (event) {"
    " window.webkit.messageHandlers.quinceRefused.postMessage(String(event.blockedURI)); }, true);";

struct WebKitPart {
  GtkWidget* view = nullptr;
  os2::USHORT pressX = 0;
  os2::USHORT pressY = 0;
};

WebKitPart* PartOf(ViewerState& viewer) { return static_cast<WebKitPart*>(viewer.native); }

ViewerState* ViewerOfView(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  return ViewerOf(reinterpret_cast<os2::HWND>(g_object_get_data(G_OBJECT(view), kWindowKey)));
}

bool IsViewerAddress(const char* uri) {
  return uri != nullptr && g_str_has_prefix(uri, kViewerScheme) && uri[std::strlen(kViewerScheme)] == ':';
}

// ---- Serving files -------------------------------------------------------------------

bool ReadWholeFile(const std::string& os2Path, std::string* bytes) {
  ScopedFile file;
  os2::ULONG action = 0;
  if (os2::DosOpen(os2Path, file.out(), &action, 0, os2::FILE_NORMAL,
                   os2::OPEN_ACTION_OPEN_IF_EXISTS | os2::OPEN_ACTION_FAIL_IF_NEW,
                   os2::OPEN_ACCESS_READONLY | os2::OPEN_SHARE_DENYWRITE) != 0) {
    return false;
  }
  char buffer[65536];
  for (;;) {
    os2::ULONG read = 0;
    if (os2::DosRead(file.get(), buffer, sizeof(buffer), &read) != 0) return false;
    if (read == 0) return true;
    bytes->append(buffer, read);
  }
}

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  const std::string os2Path = Os2PathOfViewerPath(webkit_uri_scheme_request_get_path(request));
  auto* bytes = new std::string;
  if (!ReadWholeFile(os2Path, bytes)) {
    delete bytes;
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Cannot read %s", os2Path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize size = bytes->size();
  // The stream holds the bytes without a copy and frees them when it is done.
  GBytes* held = g_bytes_new_with_free_func(bytes->data(), size,
                                           [](gpointer text) { delete static_cast<std::string*>(text); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(held);
  g_bytes_unref(held);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, ContentTypeOf(os2Path));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", kPolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// ---- The web context -----------------------------------------------------------------

WebKitWebContext* Context() {
  static WebKitWebContext* context = [] {
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(kNowhereProxy, nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // With its memory cache a page loads each icon once, not once per row that shows it.
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    webkit_web_context_register_uri_scheme(made, kViewerScheme, OnSchemeRequest, nullptr, nullptr);
    return made;
  }();
  return context;
}

// ---- Signals -------------------------------------------------------------------------

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  ViewerState* viewer = ViewerOfView(view);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const WebKitNavigationType navigation = webkit_navigation_action_get_navigation_type(action);
  if (viewer == nullptr) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (navigation == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The program decides where a link goes.
    webkit_policy_decision_ignore(decision);
    WebKitPart* part = PartOf(*viewer);
    NotifyLinkClicked(*viewer, ProgramAddressOf(uri != nullptr ? uri : ""), part->pressX, part->pressY);
    return TRUE;
  }
  if (IsViewerAddress(uri) || g_strcmp0(uri, "about:blank") == 0) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  NotifyOwner(*viewer, os2::WXVN_RESOURCEERROR, 0);
  return TRUE;
}

void OnResourceFailed(WebKitWebResource* resource, GError*, gpointer data) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(data);
  ViewerState* viewer = ViewerOfView(view);
  // The page itself failing is a load error, told by load-failed.
  if (viewer == nullptr || resource == webkit_web_view_get_main_resource(view)) return;
  if (IsViewerAddress(webkit_web_resource_get_uri(resource))) {
    NotifyOwner(*viewer, os2::WXVN_RESOURCEERROR, 0);
  }
}

void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request, gpointer) {
  ViewerState* viewer = ViewerOfView(view);
  if (viewer == nullptr) return;
  const char* uri = webkit_uri_request_get_uri(request);
  if (!IsViewerAddress(uri) && !g_str_has_prefix(uri, "data:") && !g_str_has_prefix(uri, "about:")) {
    // Refused: the policy and the proxy stop it; the program hears of it now.
    NotifyOwner(*viewer, os2::WXVN_RESOURCEERROR, 0);
    return;
  }
  g_signal_connect_object(resource, "failed", G_CALLBACK(OnResourceFailed), view, static_cast<GConnectFlags>(0));
}

gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError* error, gpointer) {
  ViewerState* viewer = ViewerOfView(view);
  if (viewer == nullptr) return TRUE;
  // A load stopped by the program, or given up for the next one, is no error.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return TRUE;
  }
  NotifyOwner(*viewer, os2::WXVN_LOADERROR, 0);
  return TRUE;  // the program shows its own message, not WebKit's error page
}

void OnTitle(GObject* object, GParamSpec*, gpointer) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(object);
  ViewerState* viewer = ViewerOfView(view);
  const char* title = webkit_web_view_get_title(view);
  if (viewer != nullptr && title != nullptr && title[0] != '\0') NotifyTitle(*viewer, title);
}

void OnRefused(WebKitUserContentManager*, gpointer, gpointer data) {
  if (ViewerState* viewer = ViewerOf(reinterpret_cast<os2::HWND>(data))) {
    NotifyOwner(*viewer, os2::WXVN_RESOURCEERROR, 0);
  }
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (ViewerState* viewer = ViewerOfView(WEBKIT_WEB_VIEW(widget))) {
    PartOf(*viewer)->pressX = static_cast<os2::USHORT>(event->x);
    PartOf(*viewer)->pressY = static_cast<os2::USHORT>(std::max(0.0, viewer->cy - event->y));
  }
  return FALSE;
}

// ---- The backend's calls -------------------------------------------------------------

void Create(ViewerState& viewer) {
  auto* part = new WebKitPart;
  viewer.native = part;
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_html5_database(settings, FALSE);
  webkit_settings_set_enable_html5_local_storage(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, (std::string("script-message-received::") + kRefusedHandler).c_str(),
                   G_CALLBACK(OnRefused), reinterpret_cast<gpointer>(viewer.window));
  webkit_user_content_manager_register_script_message_handler(content, kRefusedHandler);
  WebKitUserScript* reporter = webkit_user_script_new(kRefusedReporter, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, reporter);
  webkit_user_script_unref(reporter);
  part->view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context(), "settings", settings,
                                       "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  g_object_ref_sink(part->view);
  g_object_set_data(G_OBJECT(part->view), kWindowKey, reinterpret_cast<gpointer>(viewer.window));
  g_signal_connect(part->view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  g_signal_connect(part->view, "resource-load-started", G_CALLBACK(OnResourceLoadStarted), nullptr);
  g_signal_connect(part->view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
  g_signal_connect(part->view, "notify::title", G_CALLBACK(OnTitle), nullptr);
  g_signal_connect(part->view, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  if (GtkWidget* client = pm::EmbeddingContainer(viewer.client)) gtk_layout_put(GTK_LAYOUT(client), part->view, 0, 0);
  gtk_widget_set_size_request(part->view, std::max<os2::LONG>(1, viewer.cx), std::max<os2::LONG>(1, viewer.cy));
  // Drops on the page are the client window's, as the program attaches its handler there.
  pm::AcceptDropsFor(part->view, viewer.client);
  gtk_widget_show(part->view);
}

void Destroy(ViewerState& viewer) {
  WebKitPart* part = PartOf(viewer);
  viewer.native = nullptr;
  if (part == nullptr) return;
  g_object_set_data(G_OBJECT(part->view), kWindowKey, nullptr);
  gtk_widget_destroy(part->view);
  g_object_unref(part->view);
  delete part;
}

void Load(ViewerState& viewer, const std::string& address) {
  if (WebKitPart* part = PartOf(viewer)) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(part->view), address.c_str());
}

void Stop(ViewerState& viewer) {
  if (WebKitPart* part = PartOf(viewer)) webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(part->view));
}

bool Loading(ViewerState& viewer) {
  WebKitPart* part = PartOf(viewer);
  return part != nullptr && webkit_web_view_is_loading(WEBKIT_WEB_VIEW(part->view));
}

void Resize(ViewerState& viewer) {
  if (WebKitPart* part = PartOf(viewer)) {
    pm::RequestWidgetSize(part->view, std::max<os2::LONG>(1, viewer.cx), std::max<os2::LONG>(1, viewer.cy));
  }
}

struct ScriptRun {
  bool done = false;
  bool ok = false;
  std::string result;
};

void OnScriptDone(GObject* object, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<ScriptRun*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
  if (value != nullptr) {
    char* text = jsc_value_to_string(value);
    run->result = text != nullptr ? text : "";
    run->ok = true;
    g_free(text);
    g_object_unref(value);
  }
  if (error != nullptr) g_error_free(error);
  run->done = true;
}

gboolean OnScriptTimeLimit(gpointer data) {
  static_cast<ScriptRun*>(data)->done = true;
  return G_SOURCE_REMOVE;
}

bool Evaluate(ViewerState& viewer, const std::string& script, std::string* result, int timeLimitMilliseconds) {
  WebKitPart* part = PartOf(viewer);
  if (part == nullptr) return false;
  // Held on the heap: a result that comes after the time limit still has somewhere to go.
  auto* run = new ScriptRun;
  auto* limit = new ScriptRun;
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(part->view), script.c_str(), -1, nullptr, nullptr, nullptr,
                                      OnScriptDone, run);
  const guint source = g_timeout_add(static_cast<guint>(timeLimitMilliseconds), OnScriptTimeLimit, limit);
  while (!run->done && !limit->done) g_main_context_iteration(nullptr, TRUE);
  if (!limit->done) g_source_remove(source);
  delete limit;
  if (!run->done) return false;  // the late result's run is left to leak rather than crash
  const bool ok = run->ok;
  if (result != nullptr) *result = run->result;
  delete run;
  return ok;
}

ViewerBackend MakeBackend() {
  ViewerBackend backend;
  backend.create = Create;
  backend.destroy = Destroy;
  backend.load = Load;
  backend.stop = Stop;
  backend.loading = Loading;
  backend.resize = Resize;
  backend.evaluate = Evaluate;
  return backend;
}

}  // namespace

const ViewerBackend& WebKitBackend() {
  static const ViewerBackend backend = MakeBackend();
  return backend;
}

}  // namespace quince::webview
