// A small OSS peer on loopback: accepts a path-style PUT /<bucket>/<key> only when its V1 signature,
// computed with the official SDK's signing code, and its STS security token match, and keeps the
// body under the data folder. Failures answer like OSS: 403 with an XML error that echoes the string
// to sign.
// Usage: node oss_peer.js <port> <accessKeyId> <accessKeySecret> <securityToken> <dataDir>
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const signUtils = require('ali-oss/lib/common/signUtils');

const [port, accessKeyId, accessKeySecret, securityToken, dataDir] = process.argv.slice(2);

function fail(res, status, code, message, stringToSign) {
  const requestId = crypto.randomBytes(12).toString('hex').toUpperCase();
  res.writeHead(status, { 'Content-Type': 'application/xml', 'x-oss-request-id': requestId });
  res.end(`<?xml version="1.0" encoding="UTF-8"?>\n<Error>\n  <Code>${code}</Code>\n  <Message>${message}</Message>\n` +
    `  <RequestId>${requestId}</RequestId>\n  <HostId>127.0.0.1</HostId>\n` +
    `  <StringToSign>${stringToSign || ''}</StringToSign>\n</Error>\n`);
}

http.createServer((req, res) => {
  const chunks = [];
  req.on('data', chunk => chunks.push(chunk));
  req.on('end', () => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const segments = url.pathname.split('/');
    if (req.method !== 'PUT' || segments.length < 3) {
      return fail(res, 405, 'MethodNotAllowed', 'only PUT of an object');
    }
    const bucket = segments[1];
    const key = decodeURIComponent(segments.slice(2).join('/'));
    const resource = `/${bucket}/${key}`;
    const stringToSign = signUtils.buildCanonicalString('PUT', resource, { headers: req.headers });
    const expected = signUtils.authorization(accessKeyId, accessKeySecret, stringToSign);
    if (req.headers['x-oss-security-token'] !== securityToken) {
      return fail(res, 403, 'InvalidAccessKeyId', 'The security token you provided is invalid.', stringToSign);
    }
    if (req.headers.authorization !== expected) {
      return fail(res, 403, 'SignatureDoesNotMatch',
        'The request signature we calculated does not match the signature you provided.', stringToSign);
    }
    const target = path.resolve(dataDir, bucket, key);
    if (!target.startsWith(path.resolve(dataDir) + path.sep)) {
      return fail(res, 400, 'InvalidObjectName', 'object name leaves the bucket');
    }
    fs.mkdirSync(path.dirname(target), { recursive: true });
    const body = Buffer.concat(chunks);
    fs.writeFileSync(target, body);
    fs.writeFileSync(target + '.content-type', req.headers['content-type'] || '');
    res.writeHead(200, { ETag: `"${crypto.createHash('md5').update(body).digest('hex').toUpperCase()}"`,
      'x-oss-request-id': crypto.randomBytes(12).toString('hex').toUpperCase() });
    res.end();
  });
}).listen(Number(port), '127.0.0.1');
