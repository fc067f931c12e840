#pragma once

// Shared by the hostile-page tests of every engine.
namespace orvex::testing {

// What any document can do: read the key from the bridge's own events, and send hand-made call
// texts straight to the relay, answered (if at all) through the same events.
inline constexpr const char* kAttackKit = R"(
  window.stealKey = () => new Promise(done => {
    document.addEventListener('orvex-bridge:invoke', e => done(JSON.parse(e.detail).key),
                              {once: true});
    __HOST__.core.invoke('plugin:app|version').catch(() => {});
  });
  window.rawCall = (text, id, wait = 60000) => new Promise(done => {
    const onReply = e => {
      const reply = JSON.parse(e.detail);
      if (reply.id !== id) return;
      document.removeEventListener('orvex-bridge:reply', onReply);
      done([reply.ok, reply.value]);
    };
    document.addEventListener('orvex-bridge:reply', onReply);
    document.dispatchEvent(new CustomEvent('orvex-bridge:invoke', {detail: text}));
    setTimeout(() => done('no reply'), wait);
  });
  window.nested = n => '['.repeat(n) + ']'.repeat(n);
  window.deepCall = async () => {
    const key = await stealKey();
    return rawCall('{"args":' + nested(300000) + ',"id":991,"cmd":"greet","key":"' + key + '"}',
                   991);
  };
)";

}  // namespace orvex::testing
