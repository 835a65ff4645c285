// Reads the decoder's JSON lines on standard input and writes each message
// as "message<TAB>pgn<TAB>src<TAB>dst", then one "path<TAB>kind value" line
// per field (lists flattened as list.<index>.<name>; kind N number, S
// text), then "end". Used by the interoperability tests.
const readline = require("readline");
const lines = readline.createInterface({ input: process.stdin });
lines.on("line", (line) => {
  let message;
  try {
    message = JSON.parse(line);
  } catch (e) {
    return;
  }
  const out = [`message\t${message.pgn}\t${message.src}\t${message.dst}`];
  const walk = (path, value) => {
    if (value !== null && typeof value === "object") {
      for (const key of Object.keys(value)) walk(path ? `${path}.${key}` : key, value[key]);
    } else if (typeof value === "number") {
      out.push(`${path}\tN${value}`);
    } else {
      out.push(`${path}\tS${String(value).replace(/[\t\n]/g, " ")}`);
    }
  };
  walk("", message.fields || {});
  out.push("end");
  process.stdout.write(out.join("\n") + "\n");
});
