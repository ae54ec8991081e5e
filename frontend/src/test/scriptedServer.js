import http from 'node:http';

// A loopback HTTP server for tests of the wire format. It records every
// request as it arrived (method, path, raw header lines, body bytes) and
// answers each one with the next scripted response. Preflights are answered
// on their own, allowing everything, and recorded apart.

const PREFLIGHT_HEADERS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE',
  'Access-Control-Allow-Headers': 'Content-Type, Authorization',
};

export async function startScriptedServer() {
  const requests = [];
  const preflights = [];
  const script = [];

  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const record = {
        method: req.method,
        path: req.url,
        rawHeaders: req.rawHeaders,
        headers: req.headers,
        body: Buffer.concat(chunks),
      };
      if (req.method === 'OPTIONS') {
        preflights.push(record);
        res.writeHead(204, PREFLIGHT_HEADERS);
        res.end();
        return;
      }
      requests.push(record);
      const { status = 200, headers = {}, body = '', cors = true } = script.shift() ?? {};
      res.writeHead(status, {
        ...(cors ? { 'Access-Control-Allow-Origin': '*' } : {}),
        ...headers,
      });
      res.end(body);
    });
  });

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();

  return {
    baseUrl: `http://127.0.0.1:${port}/api`,
    requests,
    preflights,
    /** Queues the answers for the next requests, in order. */
    respond(...responses) {
      script.push(...responses);
    },
    reset() {
      requests.length = 0;
      preflights.length = 0;
      script.length = 0;
    },
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

/** A base URL on loopback where nothing listens. */
export async function unreachableBaseUrl() {
  const server = http.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return `http://127.0.0.1:${port}/api`;
}
