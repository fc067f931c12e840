#include "tests/e2e/support/app_harness.h"

#include <cstdlib>
#include <stdexcept>

#include "bridge/json.h"
#include "host/gtk/spelling_words.h"
#include "shell/assemble.h"

namespace orvex::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Lives on the stack of eval or callAsync while the loop turns; the callback sets `done` last,
// once `result` is complete.
struct Pending {
  bool done = false;
  std::string result;
};

// The engine hands a script's result to this process as unordered dictionaries, so the keys of
// an object may come in any order. Sorting them lets tests compare results as text; a result
// that is not JSON (or that only the page's own parser accepts, like a lone surrogate) stays as
// it came.
std::string canonical(std::string text) {
  // With false as the third argument a parse error gives a discarded value instead of an
  // exception. {"b":1,"a":2} comes back as {"a":2,"b":1}.
  Json parsed = Json::parse(text, nullptr, false);
  return parsed.is_discarded() ? text : parsed.dump();
}

// Takes over both arguments: the error is freed, the value unreferenced. No JSON text starts with
// "!", so a failure can't be mistaken for a result.
std::string resultText(JSCValue* value, GError* error) {
  if (error != nullptr) {
    // Appended rather than `"!" + std::string(...)`: GCC 12 at -O3 misreads the inlined insert
    // at the front as an overlapping copy (-Werror=restrict, GCC bug 105651).
    std::string text = std::string("!").append(error->message);
    g_error_free(error);
    return text;
  }
  if (value == nullptr) return "null";
  gchar* json = jsc_value_to_json(value, 0);
  // A value with no JSON form, such as undefined, gives a null string here; the word used instead
  // isn't JSON either, so canonical leaves it alone.
  std::string text = json ? json : "undefined";
  g_free(json);
  g_object_unref(value);
  return canonical(std::move(text));
}

void onEvaluated(GObject* object, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
  pending->result = resultText(value, error);
  pending->done = true;
}

// Separate from onEvaluated because each start call must be completed by its own finish function.
void onCalled(GObject* object, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object),
                                                                          result, &error);
  pending->result = resultText(value, error);
  pending->done = true;
}

}  // namespace

std::size_t visibleToplevels() {
  GList* list = gtk_window_list_toplevels();
  std::size_t count = 0;
  for (GList* l = list; l; l = l->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) ++count;
  }
  // Frees the list alone; the windows in it belong to GTK.
  g_list_free(list);
  return count;
}

std::string temporaryFolder() {
  // mkdtemp replaces the six X's in place, so this must be a writable array, not a pointer to a
  // literal.
  char folder[] = "/tmp/orvex-e2e-XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
  return folder;
}

void useTemporaryDataFolder() { setenv("XDG_DATA_HOME", temporaryFolder().c_str(), 1); }

AppHarness::AppHarness(const Options& options) {
  if (options.dataFolder.empty()) {
    useTemporaryDataFolder();
  } else {
    setenv("XDG_DATA_HOME", options.dataFolder.c_str(), 1);
  }
  // As the program does at its start; the dictionaries are not loaded yet.
  host::gtk::keepSpellingWordsInProfile(kAppIdentifier);
  AppContext context = generateContext();
  for (WindowSettings& w : context.settings.windows) w.url = options.url;
  if (options.adjust) options.adjust(context);
  host::Builder builder;
  if (options.assemble) {
    options.assemble(builder);
  } else {
    assembleProgram(builder, launcher_);
  }
  auto app = host::Application::build(std::move(builder), std::move(context));
  if (!app) throw std::runtime_error(app.error());
  app_.emplace(std::move(*app));
  g_signal_connect(view(), "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_FINISHED)
                       static_cast<AppHarness*>(self)->loaded_ = true;
                   }),
                   this);
}

bool AppHarness::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    // FALSE keeps the call from blocking when nothing is pending, so the deadline is still
    // checked; the 1 ms sleep keeps the wait from spinning.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

void AppHarness::pump(std::chrono::milliseconds duration) {
  // The condition never holds, so the loop turns for the whole duration.
  waitUntil([] { return false; }, duration);
}

bool AppHarness::waitForLoad() {
  return waitUntil([this] { return loaded_; });
}

std::string AppHarness::eval(const std::string& script) {
  Pending pending;
  webkit_web_view_evaluate_javascript(view(), script.c_str(), -1, nullptr, nullptr, nullptr,
                                      onEvaluated, &pending);
  if (!waitUntil([&] { return pending.done; })) throw std::runtime_error("script timed out");
  return pending.result;
}

std::string AppHarness::callAsync(const std::string& body, std::chrono::milliseconds timeout) {
  Pending pending;
  webkit_web_view_call_async_javascript_function(view(), body.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, onCalled, &pending);
  // Only a timeout throws here; an exception or rejection in the page comes back as "!" text.
  if (!waitUntil([&] { return pending.done; }, timeout)) {
    throw std::runtime_error("script timed out");
  }
  return pending.result;
}

}  // namespace orvex::testing
