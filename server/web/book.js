// The flip-book of a shared album: the cover and its pages, read from the
// album's record, one leaf at a time; a click or the arrow keys turn it.
// Every value from the record goes in as text or as a checked address, never as markup.
"use strict";

(function () {
  const book = document.getElementById("book");
  if (!book) return;
  const albumId = book.dataset.album;

  function webAddress(value) {
    if (typeof value !== "string") return null;
    try {
      const url = new URL(value, document.baseURI);
      return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
    } catch (error) {
      return null;
    }
  }

  function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function coverLeaf(cover) {
    const leaf = element("figure", "leaf cover");
    if (cover.color === "black") leaf.classList.add("dark");
    const image = webAddress(cover.url_image_custom) || webAddress(cover.url_image);
    if (image) {
      const photo = element("img", "photo");
      photo.src = image;
      photo.alt = "";
      leaf.appendChild(photo);
    }
    leaf.appendChild(element("figcaption", "title", String(cover.title || "")));
    return leaf;
  }

  function pageLeaf(page, number) {
    const leaf = element("figure", "leaf page");
    leaf.dataset.page = String(number);
    const media = webAddress(page.url_media);
    if (media && page.type === "video") {
      const video = element("video", "media");
      video.src = media;
      video.controls = true;
      video.playsInline = true;
      video.preload = "metadata";
      leaf.appendChild(video);
    } else if (media) {
      const photo = element("img", "media");
      photo.src = media;
      photo.alt = "";
      leaf.appendChild(photo);
    }
    leaf.appendChild(element("figcaption", "number", String(number)));
    return leaf;
  }

  // "i1" ... "i12", in page order whatever order the record keeps them in.
  function orderedPages(pages) {
    return Object.keys(pages || {})
      .map((key) => ({ key, number: Number(/^i(\d+)$/.exec(key)?.[1]) }))
      .filter((entry) => Number.isInteger(entry.number) && entry.number > 0)
      .sort((a, b) => a.number - b.number)
      .map((entry) => ({ number: entry.number, page: pages[entry.key] || {} }));
  }

  function show(record) {
    const leaves = [coverLeaf(record.cover || {})];
    for (const { number, page } of orderedPages(record.pages)) leaves.push(pageLeaf(page, number));

    const stage = element("div", "stage");
    leaves.forEach((leaf, index) => {
      leaf.style.zIndex = String(leaves.length - index);
      stage.appendChild(leaf);
    });
    const previous = element("button", "turn previous", "Previous");
    const next = element("button", "turn next", "Next");
    const counter = element("p", "counter");
    previous.type = next.type = "button";

    let current = 0;
    function turnTo(index) {
      current = Math.max(0, Math.min(leaves.length - 1, index));
      leaves.forEach((leaf, i) => {
        leaf.classList.toggle("turned", i < current);
        leaf.classList.toggle("current", i === current);
        if (i !== current) leaf.querySelectorAll("video").forEach((video) => video.pause());
      });
      book.dataset.current = String(current);
      counter.textContent = current === 0 ? "Cover" : "Page " + current + " of " + (leaves.length - 1);
      previous.disabled = current === 0;
      next.disabled = current === leaves.length - 1;
    }

    // A click on a leaf turns it, except on a video's own controls.
    stage.addEventListener("click", (event) => {
      if (event.target instanceof HTMLVideoElement) return;
      turnTo(event.clientX < stage.getBoundingClientRect().left + stage.clientWidth / 4 ? current - 1 : current + 1);
    });
    previous.addEventListener("click", () => turnTo(current - 1));
    next.addEventListener("click", () => turnTo(current + 1));
    document.addEventListener("keydown", (event) => {
      if (event.key === "ArrowRight") turnTo(current + 1);
      if (event.key === "ArrowLeft") turnTo(current - 1);
    });

    const controls = element("div", "controls");
    controls.append(previous, counter, next);
    book.append(stage, controls);
    turnTo(0);
    book.hidden = false;
    document.body.classList.add("has-book");
  }

  fetch("/albums/" + encodeURIComponent(albumId) + ".json")
    .then((reply) => (reply.ok ? reply.json() : null))
    .then((record) => {
      if (record && typeof record === "object") show(record);
    })
    .catch(() => {});  // the plain preview stays
})();
