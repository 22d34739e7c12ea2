# A stand-in message server for the messaging tests, on 127.0.0.1 and a free port only.
# Usage: server.py ROOT SECONDS. Prints the port, then serves until its standard input closes
# or SECONDS have passed, whichever comes first.
#
# Every request is appended to ROOT/requests.jsonl (method, path, headers, body), and the body of
# the n-th POST (from 1) is also kept as it came in ROOT/post-n.txt. ROOT/routes.json,
# read at each request, maps a path to an answer: {"status": 200, "file": "answer.xml",
# "location": "...", "body": "...",
# "delay": seconds before answering}; a list of answers is used one after the other (the last one
# stays). Other GET requests serve ROOT/www/<path> with Last-Modified, answering 304 to an
# If-Modified-Since that is not older than the file.
import email.utils
import http.server
import json
import os
import sys
import threading
import time

root = sys.argv[1]
limit = float(sys.argv[2])
lock = threading.Lock()
served = {}
posts = [0]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def reply(self, status, body=b'', headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def handle_any(self, method):
        length = int(self.headers.get('Content-Length', 0) or 0)
        body = self.rfile.read(length) if length else b''
        record = {'method': method, 'path': self.path, 'headers': dict(self.headers.items()),
                  'body': body.decode('utf-8', 'replace')}
        with lock:
            with open(os.path.join(root, 'requests.jsonl'), 'a', encoding='utf-8') as log:
                log.write(json.dumps(record) + '\n')
            if method == 'POST':
                posts[0] += 1
                with open(os.path.join(root, 'post-%d.txt' % posts[0]), 'wb') as f:
                    f.write(body)
            routes = {}
            routes_path = os.path.join(root, 'routes.json')
            if os.path.exists(routes_path):
                with open(routes_path, encoding='utf-8') as f:
                    routes = json.load(f)
            route = routes.get(self.path)
            if isinstance(route, list):
                index = served.get(self.path, 0)
                served[self.path] = index + 1
                route = route[min(index, len(route) - 1)]
        if route is not None:
            if 'delay' in route:
                time.sleep(float(route['delay']))
            payload = route.get('body', '').encode('utf-8')
            if 'file' in route:
                with open(os.path.join(root, route['file']), 'rb') as f:
                    payload = f.read()
            headers = [('Location', route['location'])] if 'location' in route else []
            self.reply(route.get('status', 200), payload, headers)
            return
        if method != 'GET':
            self.reply(404, b'no such path')
            return
        path = os.path.join(root, 'www', self.path.lstrip('/').split('?')[0])
        if not os.path.isfile(path):
            self.reply(404, b'no such file')
            return
        mtime = int(os.path.getmtime(path))
        since = self.headers.get('If-Modified-Since')
        if since:
            try:
                when = email.utils.parsedate_to_datetime(since.strip()).timestamp()
                if mtime <= when:
                    self.reply(304)
                    return
            except (TypeError, ValueError):
                pass
        with open(path, 'rb') as f:
            data = f.read()
        self.reply(200, data, [('Last-Modified', email.utils.formatdate(mtime, usegmt=True))])

    def do_GET(self):
        self.handle_any('GET')

    def do_POST(self):
        self.handle_any('POST')


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
stop = threading.Event()
threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
stop.wait(limit)
os._exit(0)
