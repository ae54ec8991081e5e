/*
 * Produces the JavaScript that the host injects into pages. bridge_script wraps the fixed body in
 * a function called with three JSON literals: the invoke key, the shared names and the window
 * labels. In the body, invoke gives each call two one-shot global callbacks named "_" plus a
 * random 32-bit id, which fits the parser's as_uint32. It queues the message and retries every 50
 * ms until postMessage exists. postMessage splices the key into the serialized text, and Maps are
 * serialized as plain objects. The load notice carries no callback ids.
 */
#include "core/bridge_script.hpp"

#include "core/bridge_protocol.hpp"
#include "core/json.hpp"

namespace tolvex::core {
namespace {

// Everything the page may later replace (JSON, Object, Map, crypto, the message handler) is
// taken once here, before any page script runs.
constexpr std::string_view bridge_body = R"JS(
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers ? handlers[names.handler] : undefined;
  var send = channel ? channel.postMessage.bind(channel) : undefined;
  var stringify = JSON.stringify;
  var fromEntries = Object.fromEntries;
  var assign = Object.assign;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var NativeMap = Map;
  var NativePromise = Promise;
  var NativeUint32Array = Uint32Array;
  var NativeError = Error;
  var randomValues = crypto.getRandomValues.bind(crypto);
  var schedule = setTimeout;
  var keyPair = stringify(names.keyMember) + ':' + stringify(invokeKey);

  function transformCallback(callback, once) {
    var id = randomValues(new NativeUint32Array(1))[0];
    var name = '_' + id;
    defineProperty(window, name, {
      value: function (result) {
        if (once) delete window[name];
        return callback && callback(result);
      },
      writable: false,
      configurable: true
    });
    return id;
  }

  function toJson(value) {
    return stringify(value, function (key, member) {
      return member instanceof NativeMap ? fromEntries(member) : member;
    });
  }

  // The key is spliced into the finished text, so it never sits in an object a page hook
  // (toJSON, a replaced prototype method) could be handed.
  function postMessage(message) {
    var text = toJson(message);
    if (typeof text !== 'string' || text[0] !== '{') throw new TypeError('A bridge message must be an object.');
    send(text === '{}' ? '{' + keyPair + '}' : '{' + keyPair + ',' + text.slice(1));
  }

  var ipc = { transformCallback: transformCallback, invoke: invoke };
  if (send) ipc.postMessage = postMessage;

  var queued = [];
  var retrying = false;
  function drain() {
    if (typeof ipc.postMessage !== 'function') {
      if (!retrying) {
        retrying = true;
        schedule(function () { retrying = false; drain(); }, 50);
      }
      return;
    }
    while (queued.length > 0) {
      var entry = queued.shift();
      try {
        ipc.postMessage(entry.message);
      } catch (failure) {
        entry.fail(failure);
      }
    }
  }

  function invoke(cmd, args) {
    return new NativePromise(function (resolve, reject) {
      if (typeof cmd !== 'string' && (typeof cmd !== 'object' || cmd === null)) {
        reject(new NativeError('Invalid argument type.'));
        return;
      }
      var callback = transformCallback(function (result) {
        delete window['_' + error];
        resolve(result);
      }, true);
      var error = transformCallback(function (failure) {
        delete window['_' + callback];
        reject(failure);
      }, true);
      var message = typeof cmd === 'string' ? assign({ cmd: cmd }, args, { cmd: cmd }) : assign({}, cmd);
      message.callback = callback;
      message.error = error;
      delete message[names.keyMember];
      queued.push({
        message: message,
        fail: function (failure) {
          delete window['_' + callback];
          delete window['_' + error];
          reject(failure);
        }
      });
      drain();
    });
  }

  function moduleCommand(module, command) {
    var message = { message: command };
    message[names.moduleMember] = module;
    return message;
  }

  // Links meant for a new window go to the system's handler; the view stays where it is.
  function openBlankLinks(event) {
    var link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link || typeof link.href !== 'string') return;
    var own = link.getAttribute('target');
    var base = document.querySelector('base[target]');
    var blank = own !== null ? own === '_blank' : base !== null && base.getAttribute('target') === '_blank';
    if (!blank || !/^(https?:\/\/|mailto:|tel:)/.test(link.href)) return;
    event.preventDefault();
    invoke(names.command, moduleCommand('Shell', { cmd: 'open', path: link.href })).catch(function (failure) {
      console.warn('[tolvex] the link could not be opened: ' + failure);
    });
  }

  defineProperty(window, '__TOLVEX_IPC__', { value: freeze(ipc), writable: false, configurable: false });
  defineProperty(window, '__TOLVEX_WINDOWS__', {
    value: freeze({ labels: freeze(windows.labels), current: windows.current }),
    writable: false,
    configurable: false
  });

  document.addEventListener('DOMContentLoaded', function () {
    if (document.body) document.body.addEventListener('click', openBlankLinks);
  });
  window.addEventListener('load', function () {
    if (ipc.postMessage) ipc.postMessage({ cmd: names.initialized, url: location.href });
  });
)JS";

}  // namespace

// The key and labels enter only as arguments of the wrapping function, so the body text stays
// fixed and the key is held only in its closure.
std::string bridge_script(std::string_view invoke_key, const std::vector<std::string>& window_labels,
                          std::string_view current_label) {
  // These names must match the constants the host parser and dispatcher read, which is why they
  // come from the shared header and are not written into the body.
  Json names = Json::object();
  names["handler"] = message_handler_name;
  names["keyMember"] = invoke_key_member;
  names["moduleMember"] = module_member;
  names["command"] = module_command;
  names["initialized"] = initialized_command;
  Json windows = Json::object();
  windows["labels"] = window_labels;
  windows["current"] = current_label;

  // The body begins with 'use strict', which takes effect because it is the first statement of the
  // wrapping function.
  std::string script = "(function (invokeKey, names, windows) {";
  script += bridge_body;
  // Each argument is emitted by to_script_literal, so a key or label with quotes or non-ASCII
  // characters arrives as escaped JSON text.
  script += "})(" + to_script_literal(std::string(invoke_key)) + ", " + to_script_literal(names) + ", " +
            to_script_literal(windows) + ");\n";
  return script;
}

}  // namespace tolvex::core
