// Bound once: without the host's bridge object the module stops here and the form stays inert.
const { invoke } = window.__HOST__.core;

let nameField;
let replyLine;

async function sendGreeting() {
  // textContent, never innerHTML: the reply may echo markup the user typed.
  replyLine.textContent = await invoke("greet", { name: nameField.value });
}

window.addEventListener("DOMContentLoaded", () => {
  nameField = document.querySelector("#greet-input");
  replyLine = document.querySelector("#greet-msg");
  document.querySelector("#greet-form").addEventListener("submit", (event) => {
    event.preventDefault();
    sendGreeting();
  });
});
