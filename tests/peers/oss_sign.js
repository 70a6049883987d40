// Prints the OSS V1 string to sign and signature that the official SDK computes for each request
// read from stdin: [{verb, headers, bucket, object, secret}] -> [{stringToSign, signature}].
'use strict';
const signUtils = require('ali-oss/lib/common/signUtils');
const { encoder } = require('ali-oss/lib/common/utils/encoder');

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', chunk => { input += chunk; });
process.stdin.on('end', () => {
  const answers = JSON.parse(input).map(request => {
    // The resource as the SDK's client builds it for an object of a bucket.
    const resource = `/${request.bucket}/${encoder(request.object, 'utf-8')}`;
    const stringToSign = signUtils.buildCanonicalString(request.verb, resource, { headers: request.headers });
    return { stringToSign, signature: signUtils.computeSignature(request.secret, stringToSign) };
  });
  process.stdout.write(JSON.stringify(answers));
});
