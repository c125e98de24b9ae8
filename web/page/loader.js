// The programs' code: each program's glue (tarvgen.js) and WebAssembly
// (tarvgen.wasm) fetched and compiled once per page; every run
// instantiates the compiled module afresh. A load that fails (offline, a
// blocked file) is forgotten, so that a retry fetches again.

export class ProgramLoader {
  constructor({ base = './', fetchFile = (url) => fetch(url) } = {}) {
    this.base = base;
    this.fetchFile = fetchFile;
    this.loaded = new Map(); // name -> Promise of { factory, module }
    this.tries = 0;
  }

  load(name) {
    let loading = this.loaded.get(name);
    if (!loading) {
      // A retried glue gets a URL of its own: a failed import may be kept.
      const glue = `${this.base}${name}.js${this.tries > 0 ? `?try=${this.tries}` : ''}`;
      loading = Promise.all([import(glue).then((glue) => glue.default), this.compile(name)]).then(
        ([factory, module]) => ({ factory, module }),
      );
      this.loaded.set(name, loading);
      loading.catch(() => {
        if (this.loaded.get(name) === loading) this.loaded.delete(name);
        this.tries += 1;
      });
    }
    return loading;
  }

  async compile(name) {
    const response = await this.fetchFile(`${this.base}${name}.wasm`);
    if (!response.ok) throw new Error(`${name}.wasm: ${response.status} ${response.statusText}`.trim());
    if (WebAssembly.compileStreaming && (response.headers.get('Content-Type') || '').startsWith('application/wasm')) {
      return WebAssembly.compileStreaming(response);
    }
    return WebAssembly.compile(await response.arrayBuffer());
  }

  // A fresh instance of the program, its module given to the glue.
  async instance(name, options) {
    const { factory, module } = await this.load(name);
    return factory({
      ...options,
      instantiateWasm(imports, ready) {
        WebAssembly.instantiate(module, imports).then(
          (instance) => ready(instance, module),
          (error) => options.printErr?.(`${name}.wasm: ${error}`),
        );
        return {};
      },
    });
  }
}
