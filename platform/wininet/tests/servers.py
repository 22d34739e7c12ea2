# Local FTP and HTTP servers for the WinINet tests, on 127.0.0.1 and free ports only.
# Prints "<ftp port> <http port>" and serves until its standard input closes.
import http.server
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

root = sys.argv[1]
authorizer = DummyAuthorizer()
authorizer.add_user('user', 'secret', root, perm='elradfmwMT')
authorizer.add_anonymous(root)


class Ftp(FTPHandler):
    auth_failed_timeout = 0


Ftp.authorizer = authorizer
config_logging(level=logging.ERROR)
ftp = FTPServer(('127.0.0.1', 0), Ftp)


class Web(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def reply(self, status, body=b'', headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        if self.path == '/redirect':
            self.reply(302, b'moved', [('Location', '/target')])
        elif self.path == '/echo':
            self.reply(200, b'got:' + body,
                       [('X-Content-Type', self.headers.get('Content-Type', '')),
                        ('X-Expect', self.headers.get('Expect', ''))])
        else:
            self.reply(404, b'no')

    def do_GET(self):
        if self.path == '/target':
            self.reply(200, b'target')
        elif self.path == '/stall':
            # Headers and a little of the body, then nothing for a long while.
            self.send_response(200)
            self.send_header('Content-Length', '1000')
            self.end_headers()
            self.wfile.write(b'x' * 10)
            self.wfile.flush()
            time.sleep(6)
        elif self.path == '/big':
            self.reply(200, bytes(range(256)) * 1000)
        elif self.path.startswith('http://'):
            self.reply(200, b'proxied ' + self.path.encode())
        else:
            self.reply(404, b'no')

    def log_message(self, *args):
        pass


web = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Web)
print(ftp.address[1], web.server_address[1], flush=True)
threading.Thread(target=web.serve_forever, daemon=True).start()
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
ftp.serve_forever()
